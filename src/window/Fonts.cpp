#include "window/Fonts.h"

#include <QApplication>
#include <QFontInfo>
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
    const QString family = QFontInfo(pGothic()).family();
    if (family.isEmpty())
        return;
    QFont font = QApplication::font();
    font.setFamilies({family});
    QApplication::setFont(font);
}

} // namespace Fonts
