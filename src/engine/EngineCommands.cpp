/*
 * Turns a decoded command into at most one call on VlcEngine, passing only the fields its kind
 * uses; nothing is returned, and outcomes reach the window through the engine's signals, which
 * EngineServer writes as events.
 */
#include "engine/EngineCommands.h"

#include "engine/VlcEngine.h"

namespace EngineCommands {

void apply(VlcEngine &engine, const EngineProtocol::Command &command)
{
    using Kind = EngineProtocol::Command::Kind;
    // With no default label, a compiler's switch warnings can point out a kind that has no case
    // here; at run time such a kind would pass through without effect.
    switch (command.kind) {
    case Kind::Hello:
    case Kind::Ping:
        break;
    case Kind::SetVideoWindow:
        engine.setVideoWindow(command.window);
        break;
    case Kind::Open:
        engine.open(command.path, command.streams);
        break;
    case Kind::Resume:
        engine.resume();
        break;
    case Kind::Pause:
        engine.pause();
        break;
    // EngineServer::dispatch trims the heap as soon as this returns, so it relies on the call
    // lasting until playback has ended.
    case Kind::Stop:
        engine.stop();
        break;
    case Kind::PlayForwards:
        engine.playForwards(command.speed);
        break;
    case Kind::PlayBackwards:
        engine.playBackwards(command.speed);
        break;
    case Kind::PlayChapter:
        engine.playChapter(command.chapter);
        break;
    case Kind::ShowRootMenu:
        engine.showRootMenu();
        break;
    case Kind::ShowTitleMenu:
        engine.showTitleMenu();
        break;
    case Kind::Navigate:
        engine.navigate(command.direction);
        break;
    case Kind::ChooseStreams:
        engine.chooseStreams(command.streams);
        break;
    case Kind::PlayFrom:
        engine.playFrom(command.title, command.timeMs);
        break;
    case Kind::SetVolume:
        engine.setVolume(command.volume, command.muted, command.soundRequest);
        break;
    case Kind::Seek:
        engine.seek(command.timeMs);
        break;
    }
}

} // namespace EngineCommands
