#pragma once
// The flat-look switch of the dialogs: flat buttons and frameless boxes when it is on, the
// ordinary look when it is off. The program keeps it off (FlatLook).

#include "core/Unit_Util.h"

class QWidget;

void SwitchFlatLook(QWidget* form, bool flat = FlatLook);
