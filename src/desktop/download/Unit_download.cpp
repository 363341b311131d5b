/*
 * Collects the entries for a download and hands them on in DownloadInfo. The constructor builds a
 * web box and an FTP box in the same place, connects the signals and ends with FormCreate, which
 * loads the settings and resets the record. The chosen radio item decides which box shows and
 * which entries are copied. Both download buttons go through Confirm, which checks the entries,
 * fills the record, may save the web address and then accepts the dialog.
 */
#include "desktop/download/Unit_download.h"

#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/Unit_Util.h"
#include "desktop/widgets/Application.h"
#include "desktop/widgets/DialogControls.h"
#include "desktop/widgets/EngineTexts.h"
#include "desktop/widgets/ProgramHelp.h"
#include "desktop/widgets/ShellHelpers.h"
#include "download/DownloadRules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The record and the settings hold local 8-bit text, so a character which that encoding lacks does
// not survive the conversion.
std::string ToLocal(const QLineEdit* edit) {
    return edit->text().toLocal8Bit().toStdString();
}

// An edit with its label above it, two rows of `grid` from `row`, `span` columns wide.
QLineEdit* AddLabeledEdit(QGridLayout* grid, int row, int column, int span, const char* name,
                          const QString& label) {
    // Created without a parent: adding the edit and its label to the grid hands them to the group
    // box, which then deletes them. A pair added at row 2 has its label in row 2 and its edit in
    // row 3, so the next pair starts at row 4.
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    auto* caption = new QLabel(label);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, column, 1, span);
    grid->addWidget(edit, row + 1, column, 1, span);
    return edit;
}

// Passwords show one "*" for each character, whatever the style's own character is.
void MakePasswordEdit(QLineEdit* edit) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

// The "..." button of a Local Path edit, beside it in the third column at its own size.
QPushButton* AddFolderButton(QGridLayout* grid, int row, const char* name) {
    QPushButton* button = AddNamedButton(grid->parentWidget(), name, "...");
    grid->addWidget(button, row, 2, Qt::AlignLeft);
    return button;
}

// The fixed log-in of the anonymous box: greyed in the light 3-D face colour, or back to
// an ordinary edit.
void FixEdit(QLineEdit* edit, bool fixed) {
    edit->setEnabled(!fixed);
    QPalette palette = edit->palette();
    // The ordinary colour comes from a fresh edit, because this edit's own palette may still hold
    // the grey of an earlier call.
    const QColor base =
        fixed ? palette.color(QPalette::Midlight) : QLineEdit().palette().color(QPalette::Base);
    // Set for all colour groups, since a fixed edit is disabled and paints from the Disabled
    // group, not the Active one.
    palette.setColor(QPalette::All, QPalette::Base, base);
    edit->setPalette(palette);
}

} // namespace

TFormDownload::TFormDownload(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormDownload"));
    setWindowTitle(tr("Download Log File Form Internet"));

    RadioGroupDownload = new QGroupBox(tr(" Download Log Files From "), this);
    RadioGroupDownload->setObjectName(QStringLiteral("RadioGroupDownload"));
    RadioGroupDownloadItems = new QButtonGroup(RadioGroupDownload);
    auto* radioRow = new QHBoxLayout(RadioGroupDownload);
    for (const auto& [index, caption] :
         {std::pair(0, tr("WEB Server")), std::pair(1, tr("FTP Server"))}) {
        auto* item = new QRadioButton(caption, RadioGroupDownload);
        // The id is also the Source value stored in DownloadInfo: 0 for the web server, 1 for FTP.
        RadioGroupDownloadItems->addButton(item, index);
        radioRow->addWidget(item);
    }

    WebServerGroupBox = new QGroupBox(tr(" WEB Server Setting "), this);
    WebServerGroupBox->setObjectName(QStringLiteral("WebServerGroupBox"));
    auto* web = new QGridLayout(WebServerGroupBox);
    HttpLabeledEdit = AddLabeledEdit(web, 0, 0, 3, "HttpLabeledEdit", tr("Site Address"));
    HttpUserEdit3 = AddLabeledEdit(web, 2, 0, 1, "HttpUserEdit3", tr("Username"));
    HttpPasswordEdit4 = AddLabeledEdit(web, 2, 1, 1, "HttpPasswordEdit4", tr("Password"));
    MakePasswordEdit(HttpPasswordEdit4);
    HttpDownloadSaveLabeledEdit =
        AddLabeledEdit(web, 4, 0, 2, "HttpDownloadSaveLabeledEdit", tr("Local Path"));
    // Row 5 is the row of the edit; the pair was added at row 4, which holds the label.
    HttpLocalPathButton = AddFolderButton(web, 5, "HttpLocalPathButton");

    FtpServerGroupBox = new QGroupBox(tr(" FTP Server Setting "), this);
    FtpServerGroupBox->setObjectName(QStringLiteral("FtpServerGroupBox"));
    auto* ftp = new QGridLayout(FtpServerGroupBox);
    FtpSiteNameEdit = AddLabeledEdit(ftp, 0, 0, 2, "FtpSiteNameEdit", tr("Site Address"));
    FtpPortEdit = AddLabeledEdit(ftp, 0, 2, 1, "FtpPortEdit", tr("Port"));
    // This limits the length, not the value: 999999 still fits. The text goes through
    // CheckDownloadInput and ConvertPortText on confirmation.
    FtpPortEdit->setMaxLength(6);
    FtpUserNameEdit = AddLabeledEdit(ftp, 2, 0, 1, "FtpUserNameEdit", tr("Username"));
    FtpPasswordEdit = AddLabeledEdit(ftp, 2, 1, 1, "FtpPasswordEdit", tr("Password"));
    MakePasswordEdit(FtpPasswordEdit);
    FtpAnonymousCheckBox = new QCheckBox(tr("Anonymous"));
    FtpAnonymousCheckBox->setObjectName(QStringLiteral("FtpAnonymousCheckBox"));
    // Row 3 puts the box level with the user name and password edits, whose labels are in row 2.
    ftp->addWidget(FtpAnonymousCheckBox, 3, 2);
    FtpLocalPathEdit = AddLabeledEdit(ftp, 4, 0, 2, "FtpLocalPathEdit", tr("Local Path"));
    FtpSelectPathButton = AddFolderButton(ftp, 5, "FtpSelectPathButton");
    FtpRemotePathEdit = AddLabeledEdit(ftp, 6, 0, 3, "FtpRemotePathEdit", tr("Remote Path"));

    // The two boxes take the same place and width, each its own height; only the chosen one
    // shows. The edits take the width, the "..." buttons keep theirs.
    const int boxWidth =
        std::max(WebServerGroupBox->sizeHint().width(), FtpServerGroupBox->sizeHint().width());
    // With width hints of 300 and 340 both boxes get at least 340, so a change of server does not
    // make the dialog jump in width.
    for (QGroupBox* box : {WebServerGroupBox, FtpServerGroupBox})
        box->setMinimumWidth(boxWidth);
    // Column 2 keeps stretch 0, so spare width goes to the first two columns.
    for (QGridLayout* grid : {web, ftp}) {
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }
    auto* boxes = new QGridLayout;
    boxes->addWidget(WebServerGroupBox, 0, 0);
    boxes->addWidget(FtpServerGroupBox, 0, 0);

    // QT_TRANSLATE_NOOP only marks the text for the translation tools and yields it unchanged, so
    // AddNamedButton receives the English text.
    Button1 = AddNamedButton(this, "Button1",
                             QT_TRANSLATE_NOOP("TDialogButtons", "Download and  Analysis"));
    Button3 =
        AddNamedButton(this, "Button3", QT_TRANSLATE_NOOP("TDialogButtons", "&Download Only"));
    ButtonCancel =
        AddNamedButton(this, "ButtonCancel", QT_TRANSLATE_NOOP("TDialogButtons", "&Cancel"));
    ButtonHelp = AddNamedButton(this, "ButtonHelp", QT_TRANSLATE_NOOP("TDialogButtons", "&Help"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {Button1, Button3, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    // Enter in an edit presses no button: a transfer, the folder picker, the help or the end
    // of the dialog is chosen by a click or a button's own key alone.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    // Keeps the dialog at its layout's size hint. A hidden box does not count in that hint, so the
    // height follows the box that shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(RadioGroupDownload);
    layout->addLayout(boxes);
    layout->addLayout(buttons);

    // idClicked fires for a user's click, not for setChecked, so code that checks an item must
    // switch the boxes itself.
    connect(RadioGroupDownloadItems, &QButtonGroup::idClicked, this,
            &TFormDownload::RadioGroupDownloadClick);
    connect(HttpLocalPathButton, &QPushButton::clicked, this,
            &TFormDownload::HttpLocalPathButtonClick);
    connect(FtpSelectPathButton, &QPushButton::clicked, this,
            &TFormDownload::FtpSelectPathButtonClick);
    // toggled, unlike idClicked, also fires when code changes the state; ShowEntries has to allow
    // for that.
    connect(FtpAnonymousCheckBox, &QCheckBox::toggled, this,
            &TFormDownload::FtpAnonymousCheckBoxClick);
    connect(Button1, &QPushButton::clicked, this, &TFormDownload::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TFormDownload::Button3Click);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormDownload::ButtonCancelClick);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormDownload::ButtonHelpClick);
    // Comes last because it fills and focuses widgets created above.
    FormCreate();
}

int TFormDownload::ItemIndex() const {
    // QButtonGroup returns -1 when nothing is checked. FormCreate checks item 0, and the exclusive
    // group then keeps one item checked.
    return RadioGroupDownloadItems->checkedId();
}

void TFormDownload::FormCreate() {
    // This emits no idClicked, so the two boxes are shown and hidden by hand here.
    RadioGroupDownloadItems->button(0)->setChecked(true);
    FtpServerGroupBox->hide();
    WebServerGroupBox->show();
    const TSettingsFile settings(SettingsFilePath());
    HttpLabeledEdit->setText(QString::fromLocal8Bit(settings.ReadString(DownloadAddressSetting)));
    FtpPortEdit->setText(QString::fromLocal8Bit(settings.ReadString(FtpPortSetting)));
    FtpLocalPathEdit->setText(QString::fromLocal8Bit(settings.ReadFolder(DownloadFolderSetting)));
    // Both boxes start with the same folder; after that each edit changes on its own.
    HttpDownloadSaveLabeledEdit->setText(FtpLocalPathEdit->text());
    // Clears what an earlier dialog stored. A caller that wants to pass the earlier request to
    // ShowEntries must copy it before creating the dialog.
    ResetDownloadSettings();
    // Typing goes to the first field at once.
    HttpLabeledEdit->setFocus();
}

// Fills only the box of the request's source; the other keeps what FormCreate loaded. The dialog
// must already be built, as this overwrites those starting values.
void TFormDownload::ShowEntries(const TDownloadStruct& request) {
    const auto show = [](QLineEdit* edit, const std::string& text) {
        edit->setText(QString::fromLocal8Bit(text));
    };
    // Any source other than 0 counts as FTP. The click handler is called directly because
    // setChecked does not trigger it.
    RadioGroupDownloadItems->button(request.Source == 0 ? 0 : 1)->setChecked(true);
    RadioGroupDownloadClick();
    (request.Source == 0 ? HttpLabeledEdit : FtpSiteNameEdit)->setFocus();
    if (request.Source == 0) {
        show(HttpLabeledEdit, request.Address);
        show(HttpUserEdit3, request.UserName);
        show(HttpPasswordEdit4, request.Password);
        show(HttpDownloadSaveLabeledEdit, request.LocalPath);
        return;
    }
    show(FtpSiteNameEdit, request.Address);
    show(FtpPortEdit, std::to_string(request.Port));
    // The comparison is exact: a user name typed as "Anonymous" leaves the box unticked and the
    // edits open.
    const bool anonymous = request.UserName == "anonymous";
    // Must come before the two log-in edits are filled. A change of state runs
    // FtpAnonymousCheckBoxClick, which overwrites both; the request's own user name and password
    // then replace what it wrote.
    FtpAnonymousCheckBox->setChecked(anonymous);
    show(FtpUserNameEdit, request.UserName);
    show(FtpPasswordEdit, request.Password);
    show(FtpLocalPathEdit, request.LocalPath);
    show(FtpRemotePathEdit, request.RemotePath);
}

void TFormDownload::RadioGroupDownloadClick() {
    WebServerGroupBox->setVisible(ItemIndex() == 0);
    FtpServerGroupBox->setVisible(ItemIndex() != 0);
}

void TFormDownload::HttpLocalPathButtonClick() {
    std::string folder = ToLocal(HttpDownloadSaveLabeledEdit);
    SelectFolder(folder);
    // Written back in every case: the edit shows whatever SelectFolder leaves in the string.
    HttpDownloadSaveLabeledEdit->setText(QString::fromLocal8Bit(folder));
}

void TFormDownload::FtpSelectPathButtonClick() {
    std::string folder = ToLocal(FtpLocalPathEdit);
    SelectFolder(folder);
    FtpLocalPathEdit->setText(QString::fromLocal8Bit(folder));
}

void TFormDownload::FtpAnonymousCheckBoxClick() {
    const bool anonymous = FtpAnonymousCheckBox->isChecked();
    if (anonymous) {
        FtpUserNameEdit->setText(QStringLiteral("anonymous"));
        // Anonymous FTP customarily takes an e-mail address as the password. It is read from the
        // settings file at each tick of the box, so a changed setting is picked up.
        FtpPasswordEdit->setText(
            QString::fromLocal8Bit(TSettingsFile(SettingsFilePath()).ReadString(FtpEmailSetting)));
    } else {
        // Unticking empties both edits; a log-in typed before the box was ticked is not brought
        // back.
        FtpUserNameEdit->clear();
        FtpPasswordEdit->clear();
    }
    FixEdit(FtpUserNameEdit, anonymous);
    FixEdit(FtpPasswordEdit, anonymous);
}

void TFormDownload::Button1Click() {
    Confirm(true);
}

void TFormDownload::Button3Click() {
    Confirm(false);
}

// Both download buttons end here and differ only in the flag. A failed check returns with the
// dialog still open, and an exception from FillDownloadInfo skips the settings write and accept.
void TFormDownload::Confirm(bool analyseAfterDownload) {
    if (!CheckInput())
        return;
    FillDownloadInfo();
    // After the copy, so that a copy that failed leaves the whole record untouched.
    DownloadInfo.AnalyseAfterDownload = analyseAfterDownload;
    // An address that holds a password is not kept: qlx.ini holds no password.
    if (DownloadInfo.Source == 0 && MaskPassword(DownloadInfo.Address) == DownloadInfo.Address)
        TSettingsFile(SettingsFilePath())
            .WriteStringQuiet(DownloadAddressSetting, DownloadInfo.Address);
    // Reached only with the record filled, so an accepted dialog means that DownloadInfo is ready
    // to use.
    accept();
}

void TFormDownload::ButtonCancelClick() {
    reject();
}

void TFormDownload::ButtonHelpClick() {
    OpenProgramHelpFile(HelpDownload);
}

bool TFormDownload::CheckInput() {
    TDownloadEntries entries;
    // The source goes along with the entries of both boxes, so the rules can tell which of them
    // matter.
    entries.Source = ItemIndex();
    entries.HttpAddress = ToLocal(HttpLabeledEdit);
    entries.HttpLocalPath = ToLocal(HttpDownloadSaveLabeledEdit);
    entries.FtpPort = ToLocal(FtpPortEdit);
    entries.FtpLocalPath = ToLocal(FtpLocalPathEdit);
    // An empty text means that the entries passed; otherwise it is the untranslated message, which
    // is translated just before it is shown.
    const std::string message = CheckDownloadInput(entries);
    if (message.empty())
        return true;
    ShowWarningBox(TranslatedMessage(message));
    return false;
}

void TFormDownload::FillDownloadInfo() {
    // The web branch does not touch Port and RemotePath, which keep their values from the reset.
    if (ItemIndex() == 0) {
        DownloadInfo.Confirmed = true;
        // Confirm reads Source back after this call to decide whether the address is saved.
        DownloadInfo.Source = 0;
        DownloadInfo.Address = ToLocal(HttpLabeledEdit);
        DownloadInfo.UserName = ToLocal(HttpUserEdit3);
        DownloadInfo.Password = ToLocal(HttpPasswordEdit4);
        DownloadInfo.LocalPath = ToLocal(HttpDownloadSaveLabeledEdit);
        return;
    }
    // First, so that a port text that is no number leaves nothing half stored.
    const std::int32_t port = ConvertPortText(ToLocal(FtpPortEdit));
    DownloadInfo.Confirmed = true;
    DownloadInfo.Source = 1;
    // Confirm saves no FTP entry in the settings, so this address lives in the record alone.
    DownloadInfo.Address = ToLocal(FtpSiteNameEdit);
    DownloadInfo.Port = port;
    DownloadInfo.UserName = ToLocal(FtpUserNameEdit);
    DownloadInfo.Password = ToLocal(FtpPasswordEdit);
    DownloadInfo.LocalPath = ToLocal(FtpLocalPathEdit);
    // The FTP window uses this path twice: as the file to fetch and, by its last part, as the
    // wanted name of the local file.
    DownloadInfo.RemotePath = ToLocal(FtpRemotePathEdit);
}
