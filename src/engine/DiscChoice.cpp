/*
 * Settles on the first candidate that gives an answer: a disc that reads, or one that is encrypted
 * where libdvdcss cannot be loaded. A named path is the sole candidate, and the finder is then not
 * called. Discs that fail to read are passed over, and their failure is told only when none is
 * left.
 */
#include "engine/DiscChoice.h"

#include "engine/DiscKind.h"
#include "engine/DiscReader.h"
#include "engine/FailureText.h"

#include <QFileInfo>

namespace DiscChoice {

Choice choose(const QString &requestedPath, const std::function<QStringList()> &findDiscs)
{
    QStringList candidates;
    if (!requestedPath.isEmpty()) {
        if (!QFileInfo::exists(requestedPath))
            return {.path = {}, .info = std::nullopt, .failure = FailureText::discMissing(requestedPath)};
        candidates.append(requestedPath);
    } else {
        candidates = findDiscs();
        if (candidates.isEmpty())
            return {.path = {}, .info = std::nullopt, .failure = FailureText::noDisc()};
    }

    // Should none open, the first thing a reader said about one is the detail.
    QString firstError;
    for (const QString &candidate : std::as_const(candidates)) {
        QString error;
        std::optional<DiscFacts> info = DiscReader::read(candidate, &error);
        if (!info) {
            if (firstError.isEmpty())
                firstError = error;
            continue;
        }
        // The drive is asked only if the sampled sectors showed no scrambling. An encrypted disc
        // ends the search, even with candidates left.
        if ((info->scrambled || DiscReader::driveReportsProtection(candidate)) && !DiscReader::canDecrypt())
            return {.path = candidate, .info = std::nullopt, .failure = FailureText::encrypted()};
        return {.path = candidate, .info = std::move(info), .failure = {}};
    }
    return {.path = {},
            .info = std::nullopt,
            .failure = FailureText::notOpened(DiscKind::of(candidates.first()), firstError)};
}

} // namespace DiscChoice
