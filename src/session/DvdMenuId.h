#pragma once

#include <QtGlobal>

// Menu identifiers taken by ShowMenu.
enum class DvdMenuId : qint32 {
    Title = 2,
    Root = 3,
};
