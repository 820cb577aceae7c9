#pragma once

// The directions in which the disc's menu buttons are steered.
enum class MenuNavigation { Up, Down, Left, Right, Activate };
