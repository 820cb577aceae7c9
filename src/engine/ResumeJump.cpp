#include "engine/ResumeJump.h"

void ResumeJump::ask(int title, qint64 ms, Seek seek)
{
    m_place = Place{.title = title, .ms = ms, .seek = seek};
}

ResumeJump::Call ResumeJump::titleBegan(int title)
{
    if (!m_place)
        return {};
    if (title == m_place->title)
        return m_place->seek == Seek::AsItBegins ? timeTold(title) : Call{};
    if (++m_place->tries > kMostTries) {
        m_place.reset();
        return {};
    }
    return {.kind = Call::Kind::Title, .title = m_place->title};
}

ResumeJump::Call ResumeJump::timeTold(int title)
{
    if (!m_place || title != m_place->title)
        return {};
    const Call call{.kind = Call::Kind::Time, .title = title, .ms = m_place->ms};
    m_place.reset();
    return call;
}
