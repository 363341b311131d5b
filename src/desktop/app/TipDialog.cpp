/*
 * Shows tips picked at random from a list that the caller hands over. The caller sets the tips and
 * the check box before Execute, which shows the first tip and blocks until the dialog closes, and
 * can then read the check box back. The dialog stores nothing itself.
 */
#include "desktop/app/TipDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

// Only marked for translation here; ShowRandomTip translates it when it is shown, so the constant
// keeps the source text.
const char* const TTipDialog::EmptyListText =
    QT_TRANSLATE_NOOP("TTipDialog", "Sorry, the list of tips is empty...");

TTipDialog::TTipDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Tip of the Day"));
    // A page of the palette's base colour and its text colour: white and black in a light
    // palette, dark and light in a dark one.
    setAutoFillBackground(true);
    // Changed on a copy and set on the dialog, so the labels inherit the page colours while the
    // application's palette stays as it is.
    QPalette page = palette();
    page.setColor(QPalette::Window, page.color(QPalette::Base));
    page.setColor(QPalette::WindowText, page.color(QPalette::Text));
    setPalette(page);

    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/icons/tip.png")));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* header = new QLabel(tr("Did you know..."), this);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.4);
    header->setFont(headerFont);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    TipText = new QLabel(this);
    TipText->setObjectName(QStringLiteral("TipText"));
    // Plain text keeps characters such as < in a tip from being read as markup.
    TipText->setTextFormat(Qt::PlainText);
    TipText->setWordWrap(true);
    TipText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    TipText->setMinimumSize(320, 90);

    ShowTipsCheck = new QCheckBox(tr("&Show tips at startup"), this);
    ShowTipsCheck->setObjectName(QStringLiteral("ShowTipsCheck"));
    NextButton = new QPushButton(tr("&Next"), this);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    CloseButton = new QPushButton(tr("&Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setDefault(true);
    CloseButton->setFocus();
    connect(NextButton, &QPushButton::clicked, this, &TTipDialog::ShowRandomTip);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(header);
    text->addWidget(rule);
    // The stretch gives the tip any extra height when the dialog grows.
    text->addWidget(TipText, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(picture);
    body->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ShowTipsCheck);
    buttons->addStretch(1);
    buttons->addWidget(NextButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
}

bool TTipDialog::ShowAtStartup() const {
    return ShowTipsCheck->isChecked();
}

// The check box itself holds the start-up state; there is no separate field to keep in step.
void TTipDialog::SetShowAtStartup(bool show) {
    ShowTipsCheck->setChecked(show);
}

void TTipDialog::Execute() {
    // With fewer than two tips there is no other one to go to.
    NextButton->setEnabled(tips_.size() >= 2);
    ShowRandomTip();
    exec();
}

void TTipDialog::ShowRandomTip() {
    // The empty list is handled first because there is no index to draw. With three tips the draw
    // gives 0, 1 or 2, and the same tip may come up twice running.
    if (tips_.isEmpty())
        TipText->setText(tr(EmptyListText));
    else
        TipText->setText(tips_.at(QRandomGenerator::global()->bounded(tips_.size())));
}
