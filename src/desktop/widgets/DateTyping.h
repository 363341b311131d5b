#pragma once
// Dates and times typed as people write them, "2015-05-18" or "5/18/2015", into a Qt date
// or time box. The box moves on by itself once a section is full, so the separator typed
// after it would skip the next section; that separator is taken as the move already made. A
// whole text selected is typed over from its first section, not from the one the cursor
// ends in.

class QDateTimeEdit;

// Installs the typing on `box`, which owns it.
void TypeDatesAsWritten(QDateTimeEdit* box);
