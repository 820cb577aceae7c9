/*
 * Answers questions about the disc from its lists of titles and title sets, whose numbers start at
 * 1 while the indexes start at 0. Each lookup checks its number against the list first, so one out
 * of range gives a fallback value instead of reading outside the list. Questions about a title's
 * picture go through titleSetOf to the set that holds the shape.
 */
#include "protocol/DiscInfo.h"

bool DiscInfo::isWide(int title, int menusOfTitleSet) const
{
    const auto set = [this](int number) -> const TitleSet * {
        return number >= 1 && number <= titleSets.size() ? &titleSets[number - 1] : nullptr;
    };
    // An unknown title gets set 0 from titleSetOf, which finds no set and so counts as 4:3.
    if (title >= 1) {
        const TitleSet *facts = set(titleSetOf(title));
        return facts && facts->titlesWide;
    }
    // Any number without a set falls through here, not only 0: with 3 sets, 5 does too.
    if (const TitleSet *facts = set(menusOfTitleSet))
        return facts->menusWide;
    if (hasTitleMenu)
        return titleMenuWide;
    // With no root menu either, the shape of the first set's titles decides; with no sets at all,
    // 4:3.
    const TitleSet *first = set(1);
    return first && (first->hasRootMenu ? first->menusWide : first->titlesWide);
}

const DiscInfo::Title *DiscInfo::title(int title) const
{
    // Points into the list, so it holds only while titles is unchanged.
    return title >= 1 && title <= titles.size() ? &titles[title - 1] : nullptr;
}

int DiscInfo::chapterCount(int title) const
{
    return title >= 1 && title <= titles.size() ? titles[title - 1].chapters : 0;
}

bool DiscInfo::hasChapter(int title, int chapter) const
{
    // A title of 12 chapters has 0 to 11; an unknown title counts 0 and so has none.
    return chapter >= 0 && chapter < chapterCount(title);
}

int DiscInfo::titleSetOf(int title) const
{
    return title >= 1 && title <= titles.size() ? titles[title - 1].titleSet : 0;
}

bool DiscInfo::titleSetHasRootMenu(int titleSet) const
{
    return titleSet >= 1 && titleSet <= titleSets.size() && titleSets[titleSet - 1].hasRootMenu;
}

int DiscInfo::framesPerSecond(int titleSet) const
{
    return titleSet >= 1 && titleSet <= titleSets.size() ? titleSets[titleSet - 1].framesPerSecond : kDefaultFramesPerSecond;
}

QString DiscInfo::audioLanguage(int titleSet, int stream) const
{
    if (titleSet < 1 || titleSet > titleSets.size())
        return {};
    const QStringList &languages = titleSets[titleSet - 1].audioLanguages;
    return stream >= 0 && stream < languages.size() ? languages[stream] : QString();
}

const DiscInfo::TitleSet *DiscInfo::titleSet(int titleSet) const
{
    return titleSet >= 1 && titleSet <= titleSets.size() ? &titleSets[titleSet - 1] : nullptr;
}

qint64 DiscInfo::titleLengthMs(int title) const
{
    return title >= 1 && title <= titles.size() ? titles[title - 1].lengthMs : -1;
}
