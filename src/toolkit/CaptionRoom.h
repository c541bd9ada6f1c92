#pragma once

// Room for captions where the machine draws them wider than the handheld
// does. The screens give their controls the handheld's sizes; a stand-in
// font a few pixels wider (another Debian's, or a missing family's
// fallback) would cut a caption there. The room is measured from the
// caption as drawn, never added as a fixed margin, so where the caption
// fits nothing moves.

#include <vector>

class QAbstractButton;
class QLabel;

namespace tk {

// Widens a radio button or check box to the right until its caption shows
// whole, into free room only: never past its parent's edge nor over a
// shown control beside it on its row.
void widenToCaption(QAbstractButton* button);
// Does so whenever the button is shown, and when its font changes while shown.
void keepCaptionWhole(QAbstractButton* button);

// Moves the controls a caption label's text runs into on its row to the
// right, so the caption's last letter ends where the value beside it
// begins, and the controls after them within the row's height by as much,
// so the row keeps its gaps; only into free room: when one would pass its
// parent's edge, nothing moves.
void clearRowForCaption(QLabel* caption);
// Does so whenever the caption is shown, and when its font changes while shown.
void keepRowClearForCaption(QLabel* caption);

// Widths for a row of columns in which each column is at least as wide as
// it needs (needs[i], 0 for a column that shows nothing). What a column
// lacks is taken from the others' room beyond their own needs, the most
// first, so the row keeps its width; a column of width 0 stays hidden.
std::vector<int> widthsFittingNeeds(const std::vector<int>& widths, const std::vector<int>& needs);

} // namespace tk
