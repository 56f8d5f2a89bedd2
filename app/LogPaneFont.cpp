/*
 * Picks a fixed-pitch font at a pixel size, testing each candidate through QFontInfo, which
 * reports the font actually matched rather than the one asked for.
 */
#include "app/LogPaneFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

QFont Sized(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

QFont FixedPitchFont(const QString& family, int pixelSize)
{
    QFont asked(family);
    asked.setStyleHint(QFont::TypeWriter); // a substitute, where there is one, of the same kind
    asked = Sized(asked, pixelSize);
    if (QFontInfo(asked).fixedPitch())
        return asked;
    const QFont system = Sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), pixelSize);
    if (QFontInfo(system).fixedPitch())
        return system;
    const QStringList families = QFontDatabase::families();
    for (const QString& installed : families) {
        // The database's flag alone is not trusted; the font resolved for the family is checked
        // too.
        if (!QFontDatabase::isFixedPitch(installed))
            continue;
        const QFont candidate = Sized(QFont(installed), pixelSize);
        if (QFontInfo(candidate).fixedPitch())
            return candidate;
    }
    // With no fixed-pitch match anywhere, the system's fixed font is still returned.
    return system;
}
