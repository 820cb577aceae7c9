#pragma once

#include "engine/DiscFacts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The disc the engine plays, with its facts: the one the user named, or the
// first one found that opens; or, where none plays, what the user is told:
// nothing there, nothing that opens as a DVD, or an encrypted disc that this
// system cannot decrypt.
namespace DiscChoice {

struct Choice {
    QString path;                // the disc chosen
    std::optional<DiscFacts> info; // its facts; none where no disc plays
    QString failure;             // then why not
};

// requestedPath: the disc named, empty for the first one found by findDiscs.
[[nodiscard]] Choice choose(const QString &requestedPath, const std::function<QStringList()> &findDiscs);

} // namespace DiscChoice
