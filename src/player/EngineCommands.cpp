/*
 * Looks a command's name up in a table of handlers and calls the one found with the engine and the
 * message's arguments. A name that is not in the table does nothing.
 */
#include "player/EngineCommands.h"

#include "player/MenuNavigation.h"
#include "player/VlcEngine.h"

#include <QHash>

#include <functional>

namespace EngineCommands {

void apply(VlcEngine &engine, const EngineProtocol::Message &command)
{
    using Handler = std::function<void(VlcEngine &, const QVariantList &)>;
    // Adapts a member function without parameters to the handlers' common signature; the arguments
    // are dropped.
    const auto plain = [](void (VlcEngine::*member)()) {
        return Handler([member](VlcEngine &target, const QVariantList &) { (target.*member)(); });
    };
    // Built on the first call and kept. No handler captures an engine, each is given its target,
    // so the table stays valid when the engine is replaced. Reading with value(0) gives an invalid
    // QVariant for an empty argument list, where indexing would run out of range.
    static const QHash<QString, Handler> handlers = {
        {"setVideoWindow", [](VlcEngine &target, const QVariantList &a) { target.setVideoWindow(a.value(0).toUInt()); }},
        {"open", [](VlcEngine &target, const QVariantList &a) { target.open(a.value(0).toString()); }},
        {"playForwards", [](VlcEngine &target, const QVariantList &a) { target.playForwards(a.value(0).toDouble()); }},
        {"playBackwards", [](VlcEngine &target, const QVariantList &a) { target.playBackwards(a.value(0).toDouble()); }},
        {"navigate",
         [](VlcEngine &target, const QVariantList &a) {
             const int direction = a.value(0).toInt();
             // The number comes from outside, so it is checked before the cast; one below Up or
             // above Activate is dropped.
             if (direction >= static_cast<int>(MenuNavigation::Up)
                 && direction <= static_cast<int>(MenuNavigation::Activate))
                 target.navigate(static_cast<MenuNavigation>(direction));
         }},
        {"resume", plain(&VlcEngine::resume)},
        {"pause", plain(&VlcEngine::pause)},
        {"stop", plain(&VlcEngine::stop)},
        {"nextChapter", plain(&VlcEngine::nextChapter)},
        {"previousChapter", plain(&VlcEngine::previousChapter)},
        {"showRootMenu", plain(&VlcEngine::showRootMenu)},
        {"showTitleMenu", plain(&VlcEngine::showTitleMenu)},
    };
    const auto handler = handlers.constFind(command.name);
    if (handler != handlers.constEnd())
        (*handler)(engine, command.arguments);
}

} // namespace EngineCommands
