/*
 * Creates a dialog's push button with a translated caption; the owner passed in deletes it as its
 * parent.
 */
#include "desktop/widgets/DialogControls.h"

#include <QCoreApplication>
#include <QPushButton>

QPushButton* AddNamedButton(QWidget* owner, const char* name, const char* caption) {
    auto* button = new QPushButton(QCoreApplication::translate("TDialogButtons", caption), owner);
    button->setObjectName(QLatin1String(name));
    return button;
}
