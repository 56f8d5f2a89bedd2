#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <array>

// What the progress matrix knows of one slot (an entity in one column); a later state is a
// better one, and the best of a slot's credits and QSOs is the cell's.
enum class CellState : quint8
{
    Empty,
    Worked,     // a QSO of the logbook, not confirmed
    Confirmed,  // a confirmed QSO no credit matches: the plan would suggest it
    CardCredit, // a credit of the credit file, confirmed by a QSL card
    LotwCredit  // a credit of the credit file, confirmed through LoTW
};

namespace CellStates {

// Every state but Empty, best first (the legend's order).
inline constexpr std::array<CellState, 4> Shown = {CellState::LotwCredit, CellState::CardCredit,
                                                   CellState::Confirmed, CellState::Worked};

// "L", "Q", "C", "W"; empty for Empty. The window, the page and the CSV use the same letters.
QString Letter(CellState state);
// What the letter means, for the legend ("credited by LoTW").
QString Meaning(CellState state);
// The colour of the state in the window and on the page, as "#rrggbb", and whether its letter
// is drawn in white on it.
QString Colour(CellState state);
bool LightText(CellState state);

inline bool IsCredited(CellState state)
{
    return state >= CellState::CardCredit;
}
inline CellState Better(CellState a, CellState b)
{
    return a < b ? b : a;
}

} // namespace CellStates
