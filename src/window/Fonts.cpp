#include "window/Fonts.h"

#include <QApplication>
#include <QStringList>

namespace Fonts {

QFont pGothic()
{
    QFont font;
    font.setFamilies({
        QStringLiteral("ＭＳ Ｐゴシック"),
        QStringLiteral("MS PGothic"),
        QStringLiteral("IPAPGothic"),
        QStringLiteral("IPAexGothic"),
        QStringLiteral("VL PGothic"),
        QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("Noto Sans JP"),
    });
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void useForApplication()
{
    // The same families in the same order, which Qt resolves to the same face
    // when it first draws: no font look-up before the window is on the screen.
    QFont font = QApplication::font();
    font.setFamilies(pGothic().families());
    QApplication::setFont(font);
}

} // namespace Fonts
