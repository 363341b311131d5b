/*
 * Builds the About box: a painted banner over a group of texts and a column of buttons. The
 * constructor creates and lays out the widgets, connects the buttons and finally calls FormCreate,
 * which fills in the version and description and, for a language that is not built in, replaces
 * captions with those of its language file. The buttons and the banner then lead to the web site,
 * a mail to support, the help file or the closing of the box.
 */
#include "desktop/about/unit_about.h"

#include "core/Helpers.h"
#include "core/LanguageFiles.h"
#include "core/Unit_Util.h"
#include "desktop/widgets/DialogControls.h"
#include "desktop/widgets/LanguageText.h"
#include "desktop/widgets/ProgramHelp.h"
#include "desktop/widgets/ShellHelpers.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The banner sets the width of the whole box: the group box below takes its own width from it.
constexpr int BannerWidth = 460;
constexpr int BannerHeight = 84;

// The banner across the top: the program's picture and name on a blue band.
QPixmap BannerPicture() {
    QPixmap banner(BannerWidth, BannerHeight);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, BannerWidth, BannerHeight);
    band.setColorAt(0.0, QColor(0x1f, 0x3a, 0x68));
    band.setColorAt(1.0, QColor(0x2f, 0x7d, 0xb8));
    // A new pixmap's contents are undefined, so the band has to cover all of it before anything
    // else is drawn.
    painter.fillRect(banner.rect(), band);
    const QPixmap icon(QStringLiteral(":/icons/program64.png"));
    int textLeft = 20;
    // Without the picture the name moves left to 20 instead of leaving a hole. With it, the
    // 64-pixel picture sits at 10, centred by (84 - 64) / 2 = 10, and the text starts at 88, 14
    // pixels after the picture's right edge at 74.
    if (!icon.isNull()) {
        painter.drawPixmap(10, (BannerHeight - 64) / 2, 64, 64, icon);
        textLeft = 88;
    }
    painter.setPen(Qt::white);
    QFont name = painter.font();
    name.setPointSize(22);
    name.setBold(true);
    painter.setFont(name);
    painter.drawText(QRect(textLeft, 10, BannerWidth - textLeft, 40),
                     Qt::AlignLeft | Qt::AlignBottom, QString::fromLatin1(ProductName));
    // The painter's font is the bold name font by now, so both size and weight are set back.
    QFont motto = painter.font();
    motto.setPointSize(10);
    motto.setBold(false);
    painter.setFont(motto);
    painter.drawText(QRect(textLeft, 52, BannerWidth - textLeft, 24), Qt::AlignLeft | Qt::AlignTop,
                     TAboutForm::tr("Web server log analysis"));
    return banner;
}

} // namespace

// The widgets belong to the dialog or the group box through their parents, so nothing here is
// deleted by hand.
TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent, CloseBoxDialogFlags) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(tr("About Quorvane"));

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(BannerPicture());
    Image->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches its mouse events instead.
    Image->installEventFilter(this);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Bevel1 = new QFrame(GroupBox1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Label2 = new QLabel(GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    Label2->setWordWrap(true);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* texts = new QVBoxLayout(GroupBox1);
    texts->addWidget(Label1);
    texts->addWidget(Bevel1);
    texts->addWidget(Label2);
    texts->addStretch(1);
    // Word-wrapped labels have no natural width of their own; the fixed 350 pixels settle where
    // the lines break and leave 110 of the banner's width to the buttons and gaps.
    GroupBox1->setFixedWidth(BannerWidth - 110);

    ButtonVisitGeneralWebsite = AddNamedButton(this, "ButtonVisitGeneralWebsite",
                                               QT_TRANSLATE_NOOP("TDialogButtons", "&Web Site"));
    ButtonGeneralEmail =
        AddNamedButton(this, "ButtonGeneralEmail", QT_TRANSLATE_NOOP("TDialogButtons", "&Email"));
    Button1 = AddNamedButton(this, "Button1", QT_TRANSLATE_NOOP("TDialogButtons", "&OK"));
    Button2 = AddNamedButton(this, "Button2", QT_TRANSLATE_NOOP("TDialogButtons", "&Help"));
    // Enter closes the box wherever the focus is: no other button takes it as its own.
    for (QPushButton* button : {ButtonVisitGeneralWebsite, ButtonGeneralEmail, Button2})
        button->setAutoDefault(false);
    Button1->setDefault(true);
    Button1->setFocus();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ButtonVisitGeneralWebsite);
    buttons->addWidget(ButtonGeneralEmail);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(GroupBox1, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image);
    layout->addLayout(body);
    // The dialog follows its contents' size hint and cannot be resized, so longer captions or
    // texts set later by FormCreate still fit.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonVisitGeneralWebsite, &QPushButton::clicked, this,
            &TAboutForm::ButtonVisitGeneralWebsiteClick);
    connect(ButtonGeneralEmail, &QPushButton::clicked, this, &TAboutForm::ButtonGeneralEmailClick);
    connect(Button1, &QPushButton::clicked, this, &TAboutForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAboutForm::Button2Click);
    // Must come last, because it writes to the labels and buttons created above.
    FormCreate();
}

// The address is put in through %1, which keeps it out of the text to be translated.
QString TAboutForm::DescriptionText() {
    return tr("Analyze your Web site logs, Get comprehensive information about site "
              "statistics. Quorvane can provide you with easy-to-understand reports "
              "and statistics about visitors to your Web site.Supports both IIS and "
              "Apache.\r\nFor the lastest information on Quorvane, visit our Web "
              "site at:      %1")
        .arg(QString::fromLatin1(HomePageURL));
}

// Built-in languages keep the captions that the constructor set. The two labels are filled through
// tr() in either case, as the language file is asked only for the title and the buttons.
void TAboutForm::FormCreate() {
    if (!IsBuiltInLanguage(LanguageName)) {
        const std::string path = LanguageFilePath(LanguageName);
        // The file's texts are bytes in its own charset, so the charset is read once and applied
        // to each text.
        const std::int32_t charset = ReadLanguageFile(path).Charset;
        const auto text = [&](const char* key) {
            return FromLanguageCharset(ReadLanguageText(path, key), charset);
        };
        setWindowTitle(text("a80000"));
        Button1->setText(text("a80001"));
        Button2->setText(text("a80002"));
        ButtonGeneralEmail->setText(text("a80004"));
        ButtonVisitGeneralWebsite->setText(text("a80006"));
    }
    // Passing both texts to one arg() call replaces them in a single pass, so a "%" sign in the
    // first could not be taken for a placeholder.
    Label1->setText(
        tr("Quorvane v%1 build %2")
            .arg(QString::fromLatin1(GetVersionText(0)), QString::fromLatin1(GetVersionText(1))));
    Label2->setText(DescriptionText());
}

void TAboutForm::Button1Click() {
    accept();
}

void TAboutForm::Button2Click() {
    OpenProgramHelpFile();
}

void TAboutForm::ButtonVisitGeneralWebsiteClick() {
    ShellOpen(std::string(HomePageURL) + "?v" + GetVersionText(0) + "." + GetVersionText(1));
}

void TAboutForm::ButtonGeneralEmailClick() {
    ShellOpen(std::string("mailto:") + SupportEmail);
}

void TAboutForm::ImageClick() {
    ShellOpen(HomePageURL);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    // The label keeps receiving the mouse after a press, even outside its area, so the position is
    // checked: dragging off the banner before letting go cancels the click.
    if (watched == Image && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Image->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        ImageClick();
        // Returning true ends the event here; other events go on to the base class.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
