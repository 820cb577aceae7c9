#pragma once

#include <QString>

// What the window tells when its engine helper fails it: plain Japanese.
namespace HelperFailureText {

[[nodiscard]] QString engineEnded(bool crashed, int exitCode);
[[nodiscard]] QString engineOtherVersion();
[[nodiscard]] QString engineProtocolError();
[[nodiscard]] QString engineNotAnswering();

} // namespace HelperFailureText
