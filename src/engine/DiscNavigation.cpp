/*
 * Both answers come from title and title set numbers alone; a title below 1 means the disc is in
 * its menus.
 */
#include "engine/DiscNavigation.h"

namespace DiscNavigation {

TitleMenuRoute titleMenuRoute(const DiscInfo &disc, int title)
{
    if (!disc.hasTitleMenu)
        return TitleMenuRoute::None;
    if (title < 1)
        return TitleMenuRoute::MenuCall;
    return disc.titleSetHasRootMenu(disc.titleSetOf(title)) ? TitleMenuRoute::ThroughRootMenu
                                                             : TitleMenuRoute::Reopen;
}

bool needsClockRestart(const DiscInfo &disc, int fromTitle, int toTitle)
{
    if (fromTitle < 1 || toTitle < 1 || fromTitle == toTitle)
        return false;
    // A set number below 1 is no set, so two titles that both give one do not count as sharing it.
    const int set = disc.titleSetOf(toTitle);
    return set >= 1 && set == disc.titleSetOf(fromTitle);
}

} // namespace DiscNavigation
