/*
 * Gives each CellState its letter, legend text, colour and text colour for the legend, the window,
 * the page and the CSV. Each switch names every state, and Empty falls through to the value after
 * it: no letter, "not worked" and white.
 */
#include "progress/CellState.h"

namespace CellStates {

QString Letter(CellState state)
{
    switch (state) {
    case CellState::LotwCredit:
        return QStringLiteral("L");
    case CellState::CardCredit:
        return QStringLiteral("Q");
    case CellState::Confirmed:
        return QStringLiteral("C");
    case CellState::Worked:
        return QStringLiteral("W");
    case CellState::Empty:
        break;
    }
    // Empty gets an empty string, so its CSV field and its cell stay blank.
    return {};
}

QString Meaning(CellState state)
{
    switch (state) {
    case CellState::LotwCredit:
        return QStringLiteral("credited by LoTW");
    case CellState::CardCredit:
        return QStringLiteral("credited by a QSL card");
    case CellState::Confirmed:
        return QStringLiteral("confirmed, not credited yet");
    case CellState::Worked:
        return QStringLiteral("worked, not confirmed");
    case CellState::Empty:
        break;
    }
    return QStringLiteral("not worked");
}

QString Colour(CellState state)
{
    // Told apart without their letters also by most colour-blind readers: dark green, blue,
    // yellow, light grey.
    switch (state) {
    // Each colour pairs with one letter, so a reader who cannot tell the colours apart still has
    // the letter.
    case CellState::LotwCredit:
        return QStringLiteral("#1a7f37");
    case CellState::CardCredit:
        return QStringLiteral("#0b5cad");
    case CellState::Confirmed:
        return QStringLiteral("#f2c94c");
    case CellState::Worked:
        return QStringLiteral("#dcdcdc");
    case CellState::Empty:
        break;
    }
    return QStringLiteral("#ffffff");
}

bool LightText(CellState state)
{
    // White letters go only on the two credited states, the dark green and blue cells; the yellow
    // and grey ones are not drawn in white.
    return IsCredited(state);
}

} // namespace CellStates
