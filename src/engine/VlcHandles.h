#pragma once

#include <vlc/vlc.h>

#include <memory>

// Owners of libVLC's handles: each releases its handle when it goes.
namespace Vlc {

struct InstanceDeleter {
    void operator()(libvlc_instance_t *instance) const { libvlc_release(instance); }
};
struct PlayerDeleter {
    void operator()(libvlc_media_player_t *player) const { libvlc_media_player_release(player); }
};
struct MediaDeleter {
    void operator()(libvlc_media_t *media) const { libvlc_media_release(media); }
};

using Instance = std::unique_ptr<libvlc_instance_t, InstanceDeleter>;
using Player = std::unique_ptr<libvlc_media_player_t, PlayerDeleter>;
using Media = std::unique_ptr<libvlc_media_t, MediaDeleter>;

} // namespace Vlc
