#include "window/Fonts.h"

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

} // namespace Fonts
