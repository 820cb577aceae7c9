#include "engine/ManagerMenuTitle.h"

#include <dvdnav/dvdnav.h>

#include <dlfcn.h>

namespace {

using TitleInfo = dvdnav_status_t (*)(dvdnav_t *, int32_t *, int32_t *);

// libdvdnav's own function, the next of that name after this program's.
TitleInfo libdvdnavTitleInfo()
{
    static const auto own = reinterpret_cast<TitleInfo>(dlsym(RTLD_NEXT, "dvdnav_current_title_info"));
    return own;
}

} // namespace

extern "C" dvdnav_status_t dvdnav_current_title_info(dvdnav_t *self, int32_t *title, int32_t *part)
{
    const TitleInfo own = libdvdnavTitleInfo();
    if (!own)
        return DVDNAV_STATUS_ERR;
    if (own(self, title, part) == DVDNAV_STATUS_OK)
        return DVDNAV_STATUS_OK;
    if (dvdnav_is_domain_vmgm(self) != 1)
        return DVDNAV_STATUS_ERR;
    // The manager's menus are title 0; which of them plays is not known here,
    // and libVLC needs only the title.
    *title = 0;
    *part = 0;
    return DVDNAV_STATUS_OK;
}

bool ManagerMenuTitle::answered()
{
    return dlsym(RTLD_DEFAULT, "dvdnav_current_title_info") == reinterpret_cast<void *>(&dvdnav_current_title_info);
}
