/*
 * Applies one look to the buttons, group boxes, edits, spin boxes and combo boxes at any depth
 * below a form. Widgets added later are untouched until the next call.
 */
#include "desktop/widgets/FlatLook.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

void SwitchFlatLook(QWidget* form, bool flat) {
    for (QPushButton* button : form->findChildren<QPushButton*>())
        button->setFlat(flat);
    for (QGroupBox* group : form->findChildren<QGroupBox*>())
        group->setFlat(flat);
    // Edits inside spin boxes and combo boxes take the frame of their owner.
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        if (qobject_cast<QAbstractSpinBox*>(edit->parent()) == nullptr &&
            qobject_cast<QComboBox*>(edit->parent()) == nullptr)
            edit->setFrame(!flat);
    // Date and time boxes are covered here too, as they derive from QAbstractSpinBox.
    for (QAbstractSpinBox* box : form->findChildren<QAbstractSpinBox*>())
        box->setFrame(!flat);
    for (QComboBox* box : form->findChildren<QComboBox*>())
        box->setFrame(!flat);
}
