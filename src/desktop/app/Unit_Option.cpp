/*
 * Builds the four-page options dialog in code, fills it from the settings file, and on "&OK"
 * checks and stores what was entered. The constructor creates the widgets, connects the buttons
 * and lastly calls FormCreate, which chooses the page by OptionPage and reads the stored values.
 * ButtonOKClick runs all its checks before the first write. The accepted values then go two ways:
 * as text into the settings file, for later showings, and as ready values into AnalysisInfo and
 * ProgramRun(), for the next analysis. Cancelling touches neither.
 */
#include "desktop/app/Unit_Option.h"

#include "analysis/Countries.h"
#include "analysis/LineFilters.h"
#include "analysis/Statistics.h"
#include "analysis/formats/LogFormats.h"
#include "core/Errors.h"
#include "core/Settings.h"
#include "core/Unit_Util.h"
#include "desktop/widgets/Application.h"
#include "desktop/widgets/DialogControls.h"
#include "desktop/widgets/EngineTexts.h"
#include "desktop/widgets/FlatLook.h"
#include "desktop/widgets/ProgramHelp.h"
#include "desktop/widgets/ShellHelpers.h"
#include "run/AnalysisRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

// The overload with an error_code does not throw: a path that is missing or cannot be examined
// gives false, like an empty one. Both callers can therefore pass text straight from the settings
// or the field.
bool IsExistingFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

} // namespace

// The pages are added in the order General, Times, OutPut, Filters, which gives them the tab
// indexes 0 to 3. OptionPage and the firstFields array in FormCreate count by the same indexes, so
// a page moved or inserted here must be matched there and where OptionPage is set.
TFormOption::TFormOption(QWidget* parent) : QDialog(parent, CloseBoxDialogFlags) {
    setObjectName(QStringLiteral("FormOption"));
    setWindowTitle(tr("Option"));

    OptionPageControl = new QTabWidget(this);
    OptionPageControl->setObjectName(QStringLiteral("OptionPageControl"));

    General = new QWidget;
    General->setObjectName(QStringLiteral("General"));
    auto* sessionsGroup = new QGroupBox(tr("Visitor Sessions"), General);
    auto* sessionsText =
        new QLabel(tr("Visitor sessions are considered \"terminated\" when no activity is "
                      "detected for tht following timeframe(expressed in minutes):"),
                   sessionsGroup);
    sessionsText->setWordWrap(true);
    EditVSessions = new QSpinBox(sessionsGroup);
    EditVSessions->setObjectName(QStringLiteral("EditVSessions"));
    // The widget itself holds the limits: a number outside them cannot be typed to the end, and
    // setValue pulls one to the nearer limit. ButtonOKClick relies on this and does not check the
    // number again.
    EditVSessions->setRange(SessionsRange.Low, SessionsRange.High);
    // Room for four digits in the current font, plus 36 pixels for the frame and the arrows, so
    // that the field's width follows the font size.
    EditVSessions->setMinimumWidth(
        EditVSessions->fontMetrics().horizontalAdvance(QStringLiteral("8888")) + 36);
    auto* sessionsRow = new QHBoxLayout;
    sessionsRow->addWidget(EditVSessions);
    sessionsRow->addWidget(new QLabel(tr("minutes"), sessionsGroup));
    sessionsRow->addStretch(1);
    auto* sessionsLayout = new QVBoxLayout(sessionsGroup);
    sessionsLayout->addWidget(sessionsText);
    sessionsLayout->addLayout(sessionsRow);
    auto* formatGroup = new QGroupBox(tr("Log Format"), General);
    ComboLogFormat = new QComboBox(formatGroup);
    ComboLogFormat->setObjectName(QStringLiteral("ComboLogFormat"));
    // Editable, because the value may be a whole format string and not just one of the names
    // below. What is typed is checked in ButtonOKClick.
    ComboLogFormat->setEditable(true);
    for (const char* name :
         {"auto", "common", "combined", "vhost_common", "vhost_combined", "nginx", "w3c"})
        ComboLogFormat->addItem(QString::fromLatin1(name));
    auto* formatLayout = new QVBoxLayout(formatGroup);
    auto* formatText =
        new QLabel(tr("The format of the logs: auto finds each file's own. A format string "
                      "of the server (Apache LogFormat or nginx log_format) may be typed in."),
                   formatGroup);
    formatText->setWordWrap(true);
    formatLayout->addWidget(formatText);
    formatLayout->addWidget(ComboLogFormat);
    auto* databaseGroup = new QGroupBox(tr("Country Database"), General);
    EditGeoIPDatabase = new QLineEdit(databaseGroup);
    EditGeoIPDatabase->setObjectName(QStringLiteral("EditGeoIPDatabase"));
    // Shown while the field is empty. It is not the field's text, so text() still gives an empty
    // string and ButtonOKClick stores an empty value.
    EditGeoIPDatabase->setPlaceholderText(tr("the database shipped with the program"));
    ButtonGeoIPDatabase = new QPushButton(QStringLiteral("..."), databaseGroup);
    ButtonGeoIPDatabase->setObjectName(QStringLiteral("ButtonGeoIPDatabase"));
    ButtonGeoIPDatabase->setFixedWidth(
        ButtonGeoIPDatabase->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    auto* databaseRow = new QHBoxLayout(databaseGroup);
    databaseRow->addWidget(EditGeoIPDatabase, 1);
    databaseRow->addWidget(ButtonGeoIPDatabase);
    auto* generalPage = new QVBoxLayout(General);
    generalPage->addWidget(sessionsGroup);
    generalPage->addWidget(formatGroup);
    generalPage->addWidget(databaseGroup);
    generalPage->addStretch(1);
    OptionPageControl->addTab(General, tr("General"));

    Times = new QWidget;
    Times->setObjectName(QStringLiteral("Times"));
    auto* zoneGroup = new QGroupBox(tr(" Local time adjustment "), Times);
    mxFlatSpinEdit1 = new QSpinBox(zoneGroup);
    mxFlatSpinEdit1->setObjectName(QStringLiteral("mxFlatSpinEdit1"));
    // Whole hours in both directions. A stored number beyond these ends shows as the end itself:
    // setValue(10) would show 8.
    mxFlatSpinEdit1->setRange(-8, 8);
    mxFlatSpinEdit1->setSingleStep(1);
    mxFlatSpinEdit1->setMinimumWidth(
        mxFlatSpinEdit1->fontMetrics().horizontalAdvance(QStringLiteral("-88")) + 36);
    auto* zoneRow = new QHBoxLayout;
    zoneRow->addWidget(mxFlatSpinEdit1);
    zoneRow->addWidget(new QLabel(tr("Hours"), zoneGroup));
    zoneRow->addStretch(1);
    auto* zoneLayout = new QVBoxLayout(zoneGroup);
    zoneLayout->addWidget(
        new QLabel(tr("Hour to adjust to match your local time zone"), zoneGroup));
    zoneLayout->addLayout(zoneRow);
    auto* timesPage = new QVBoxLayout(Times);
    timesPage->addWidget(zoneGroup);
    timesPage->addStretch(1);
    OptionPageControl->addTab(Times, tr("Time"));

    OutPut = new QWidget;
    OutPut->setObjectName(QStringLiteral("OutPut"));
    mxFlatEditSave = new QLineEdit(OutPut);
    mxFlatEditSave->setObjectName(QStringLiteral("mxFlatEditSave"));
    mxFlatButton1 = new QPushButton(QStringLiteral("..."), OutPut);
    mxFlatButton1->setObjectName(QStringLiteral("mxFlatButton1"));
    mxFlatButton1->setFixedWidth(
        mxFlatButton1->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(mxFlatEditSave, 1);
    saveRow->addWidget(mxFlatButton1);
    auto* outputPage = new QVBoxLayout(OutPut);
    outputPage->addWidget(new QLabel(tr("Save Report to:"), OutPut));
    outputPage->addLayout(saveRow);
    outputPage->addStretch(1);
    OptionPageControl->addTab(OutPut, tr("Out Options"));

    Filters = new QWidget;
    Filters->setObjectName(QStringLiteral("Filters"));
    MemoExcludeHosts = new QPlainTextEdit(Filters);
    MemoExcludeHosts->setObjectName(QStringLiteral("MemoExcludeHosts"));
    // Tab moves on to the check boxes instead of putting a tab character into the list of hosts.
    MemoExcludeHosts->setTabChangesFocus(true);
    CheckIgnoreRobots = new QCheckBox(tr("Leave out the hits of robots and crawlers"), Filters);
    CheckIgnoreRobots->setObjectName(QStringLiteral("CheckIgnoreRobots"));
    CheckAnonymize = new QCheckBox(tr("Cut client addresses to their network (/24, /48)"), Filters);
    CheckAnonymize->setObjectName(QStringLiteral("CheckAnonymize"));
    auto* hostsText = new QLabel(tr("Leave out the hits of these hosts: addresses, networks "
                                    "(192.0.2.0/24), names or *.example.com, one or more a "
                                    "line:"),
                                 Filters);
    hostsText->setWordWrap(true);
    auto* filtersPage = new QVBoxLayout(Filters);
    filtersPage->addWidget(hostsText);
    // The stretch of 1 gives the host list the height left over on this page. The other pages end
    // in an empty stretch instead, which keeps their fields at the top.
    filtersPage->addWidget(MemoExcludeHosts, 1);
    filtersPage->addWidget(CheckIgnoreRobots);
    filtersPage->addWidget(CheckAnonymize);
    OptionPageControl->addTab(Filters, tr("Filters"));

    // QT_TRANSLATE_NOOP only marks the caption for the translation tools, under the context
    // TDialogButtons; it hands on the English text unchanged.
    ButtonOK = AddNamedButton(this, "ButtonOK", QT_TRANSLATE_NOOP("TDialogButtons", "&OK"));
    ButtonCancel =
        AddNamedButton(this, "ButtonCancel", QT_TRANSLATE_NOOP("TDialogButtons", "&Cancel"));
    ButtonHelp = AddNamedButton(this, "ButtonHelp", QT_TRANSLATE_NOOP("TDialogButtons", "&Help"));
    // Enter in a one-line field presses "&OK", and so runs the checks of ButtonOKClick.
    ButtonOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(OptionPageControl);
    layout->addLayout(buttons);
    resize(460, 430);

    connect(mxFlatButton1, &QPushButton::clicked, this, &TFormOption::mxFlatButton1Click);
    connect(ButtonGeoIPDatabase, &QPushButton::clicked, this,
            &TFormOption::ButtonGeoIPDatabaseClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormOption::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormOption::ButtonCancelClick);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormOption::ButtonHelpClick);
    // F1 opens the same page as "&Help".
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &TFormOption::ButtonHelpClick);
    // Comes last because FormCreate writes into widgets of all four pages and needs them to exist.
    FormCreate();
}

// Reads the settings file afresh at each construction and does not look at AnalysisInfo, so the
// dialog shows what is stored, not what the current run holds.
void TFormOption::FormCreate() {
    SwitchFlatLook(this);
    // QTabWidget ignores an index it has no page for, in which case the first page stays in front.
    OptionPageControl->setCurrentIndex(OptionPage);
    const TSettingsFile settings(SettingsFilePath());
    // A stored value that cannot be read shows as its default; the run tells of it.
    const auto number = [&settings](const TTextSetting& setting, TNumberRange range) {
        // The empty function takes the message about an unreadable value and drops it, so that
        // opening the dialog brings up no warning.
        return IntegerValue(settings.ReadWholeNumber(setting, range, [](const std::string&) {}));
    };
    EditVSessions->setValue(number(SessionsSetting, SessionsRange));
    mxFlatSpinEdit1->setValue(number(TimeZoneSetting, TimeZoneRange));
    // In an editable box setCurrentText sets the text itself, so a stored format string that is
    // not among the listed names still appears in full.
    ComboLogFormat->setCurrentText(FromLocal(settings.ReadString(LogFormatSetting)));
    // A stored folder that has since been deleted is replaced by the default in the field only.
    // The settings file keeps the old path until "&OK" writes the new one.
    std::string folder = settings.ReadFolder(ReportFolderSetting);
    if (!IsExistingFolder(folder))
        folder = DefaultFolder(ReportFolderSetting);
    mxFlatEditSave->setText(FromLocal(folder));
    EditGeoIPDatabase->setText(FromLocal(settings.ReadString(GeoIPDatabaseSetting)));
    // One host a line; a stored item that cannot be read shows, for the user to mend.
    QStringList hostLines;
    // The stored list is one line of text; HostListItems takes it apart here and HostListText puts
    // it together again in ButtonOKClick. The two must agree on the separators, or a list would
    // change by merely being shown and saved.
    for (const std::string& item : HostListItems(settings.ReadString(ExcludeHostsSetting)))
        hostLines << FromLocal(item);
    MemoExcludeHosts->setPlainText(hostLines.join(QLatin1Char('\n')));
    CheckIgnoreRobots->setChecked(settings.ReadBool(IgnoreRobotsSetting));
    CheckAnonymize->setChecked(settings.ReadBool(AnonymizeSetting));
    // Typing goes into the first field of the page shown.
    const std::array<QWidget*, 4> firstFields{EditVSessions, mxFlatSpinEdit1, mxFlatEditSave,
                                              MemoExcludeHosts};
    // The array is indexed by tab, with the first field of each page at its page's place: index 2
    // is the report folder. at() throws on an index past the end, so a fifth page needs a fifth
    // entry.
    firstFields.at(static_cast<std::size_t>(OptionPageControl->currentIndex()))->setFocus();
}

// Puts the folder from SelectFolder into the field without checking it; whether it exists is
// tested in ButtonOKClick, together with paths typed by hand.
void TFormOption::mxFlatButton1Click() {
    std::string folder;
    SelectFolder(folder);
    mxFlatEditSave->setText(FromLocal(folder));
}

void TFormOption::ButtonGeoIPDatabaseClick() {
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Country Database"), EditGeoIPDatabase->text(),
                                     tr("MaxMind databases (*.mmdb);;All files (*)"));
    // getOpenFileName returns an empty string when the user cancels, and the path already in the
    // field then stays. Clearing the field is done by hand.
    if (!path.isEmpty())
        EditGeoIPDatabase->setText(path);
}

// Works in two halves: checks that may return, then writes. A return in the first half leaves the
// dialog open with the input intact and nothing stored, neither in the file nor in AnalysisInfo. A
// new check belongs above the first WriteString, or a refused dialog would leave half of its
// values saved.
void TFormOption::ButtonOKClick() {
    const std::string folder = ToLocal(mxFlatEditSave->text());
    if (!IsExistingFolder(folder)) {
        ShowWarningBox(tr("Save report path error."));
        return;
    }
    // A format string that does not compile is told, and nothing is stored.
    const std::string logFormat = ToLocal(ComboLogFormat->currentText());
    // LogFormatNamed gives back either the compiled format or the text of its fault. Past the next
    // test the variant must hold the format, which is what lets std::get further down take it
    // without another check.
    const std::variant<TLogFormat, std::string> format = LogFormatNamed(logFormat);
    if (const auto* fault = std::get_if<std::string>(&format)) {
        ShowWarningBox(tr("Log format: %1").arg(FromLocal(*fault)));
        return;
    }
    // The one parsed list is used for the check, for the length test, for the settings file and
    // for the run, so all four see the same hosts.
    const std::vector<std::string> hosts = HostListItems(ToLocal(MemoExcludeHosts->toPlainText()));
    // Holds the item that could not be read, which is named in the message; an empty optional
    // means that the list is accepted.
    if (const std::optional<std::string> item = UnreadableHostItem(hosts)) {
        ShowWarningBox(tr("Excluded hosts: cannot read '%1'").arg(FromLocal(*item)));
        return;
    }
    // The settings file keeps no longer value: a list cut there could name other hosts.
    if (HostListText(hosts).size() > MaxSettingsValueLength) {
        ShowWarningBox(tr("Excluded hosts: the list is longer than %1 characters")
                           .arg(MaxSettingsValueLength));
        return;
    }
    // A database that does not open is told, as the run would tell it.
    const std::string database = ToLocal(EditGeoIPDatabase->text().trimmed());
    if (!database.empty()) {
        try {
            // Created only to see whether the constructor throws. The object is gone at the end of
            // the block, and nothing read from it is kept.
            TCountryDatabase opened(database);
        } catch (const EInOutError& error) {
            ShowWarningBox(TranslatedMessage(error.what()));
            return;
        }
    }
    // The spin boxes' numbers, written with the ASCII minus whatever the locale shows.
    const std::string sessions = std::to_string(EditVSessions->value());
    const std::string timeZone = std::to_string(mxFlatSpinEdit1->value());
    // From here on nothing returns early: the file and the values in memory are brought to the
    // same state.
    const TSettingsFile settings(SettingsFilePath());
    settings.WriteString(SessionsSetting, sessions);
    settings.WriteString(TimeZoneSetting, timeZone);
    settings.WriteString(ReportFolderSetting, folder);
    settings.WriteString(LogFormatSetting, logFormat);
    settings.WriteString(GeoIPDatabaseSetting, database);
    settings.WriteString(ExcludeHostsSetting, HostListText(hosts));
    settings.WriteBool(IgnoreRobotsSetting, CheckIgnoreRobots->isChecked());
    settings.WriteBool(AnonymizeSetting, CheckAnonymize->isChecked());
    // The run gets the items as a list, while the file above got them joined into one text.
    AnalysisInfo.Filters = {hosts, CheckIgnoreRobots->isChecked(), CheckAnonymize->isChecked()};
    // The format compiled for the check is used as it is, so the run works with exactly what was
    // accepted.
    ProgramRun().LogFormat = std::get<TLogFormat>(format);
    AnalysisInfo.SessionMinutes = EditVSessions->value();
    // Takes the same text that was written to the settings file, for example "-5", so the stored
    // and the active adjustment come from one string.
    SetTimeZone(AnalysisInfo, timeZone);
    AnalysisInfo.ReportDir = folder;
    // Closes the dialog with the Accepted result, after everything has been stored.
    accept();
}

// Needs no undoing, since the fields are first read into settings in ButtonOKClick; edits are lost
// with the widgets.
void TFormOption::ButtonCancelClick() {
    reject();
}

void TFormOption::ButtonHelpClick() {
    OpenProgramHelpFile(HelpSettings);
}
