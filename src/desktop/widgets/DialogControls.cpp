#include "desktop/widgets/DialogControls.h"

#include <QPushButton>

QPushButton* AddNamedButton(QWidget* owner, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromLatin1(caption), owner);
    button->setObjectName(QLatin1String(name));
    return button;
}
