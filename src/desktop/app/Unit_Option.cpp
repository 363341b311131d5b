#include "desktop/app/Unit_Option.h"

#include "analysis/Statistics.h"
#include "analysis/formats/LogFormats.h"
#include "core/Settings.h"
#include "core/Unit_Util.h"
#include "desktop/widgets/Application.h"
#include "desktop/widgets/DialogControls.h"
#include "desktop/widgets/FlatLook.h"
#include "desktop/widgets/ProgramHelp.h"
#include "desktop/widgets/ShellHelpers.h"
#include "run/AnalysisRun.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <variant>

namespace {

bool IsExistingFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

} // namespace

TFormOption::TFormOption(QWidget* parent) : QDialog(parent, CloseBoxDialogFlags) {
    setObjectName(QStringLiteral("FormOption"));
    setWindowTitle(QStringLiteral("Option"));

    OptionPageControl = new QTabWidget(this);
    OptionPageControl->setObjectName(QStringLiteral("OptionPageControl"));

    General = new QWidget;
    General->setObjectName(QStringLiteral("General"));
    auto* sessionsGroup = new QGroupBox(QStringLiteral("Visitor Sessions"), General);
    auto* sessionsText = new QLabel(
        QStringLiteral("Visitor sessions are considered \"terminated\" when no activity is "
                       "detected for tht following timeframe(expressed in minutes):"),
        sessionsGroup);
    sessionsText->setWordWrap(true);
    EditVSessions = new QLineEdit(sessionsGroup);
    EditVSessions->setObjectName(QStringLiteral("EditVSessions"));
    auto* sessionsRow = new QHBoxLayout;
    sessionsRow->addWidget(EditVSessions);
    sessionsRow->addWidget(new QLabel(QStringLiteral("minutes"), sessionsGroup));
    sessionsRow->addStretch(1);
    auto* sessionsLayout = new QVBoxLayout(sessionsGroup);
    sessionsLayout->addWidget(sessionsText);
    sessionsLayout->addLayout(sessionsRow);
    auto* formatGroup = new QGroupBox(QStringLiteral("Log Format"), General);
    ComboLogFormat = new QComboBox(formatGroup);
    ComboLogFormat->setObjectName(QStringLiteral("ComboLogFormat"));
    ComboLogFormat->setEditable(true);
    for (const char* name :
         {"auto", "common", "combined", "vhost_common", "vhost_combined", "nginx", "w3c"})
        ComboLogFormat->addItem(QString::fromLatin1(name));
    auto* formatLayout = new QVBoxLayout(formatGroup);
    auto* formatText = new QLabel(
        QStringLiteral("The format of the logs: auto finds each file's own. A format string "
                       "of the server (Apache LogFormat or nginx log_format) may be typed in."),
        formatGroup);
    formatText->setWordWrap(true);
    formatLayout->addWidget(formatText);
    formatLayout->addWidget(ComboLogFormat);
    auto* generalPage = new QVBoxLayout(General);
    generalPage->addWidget(sessionsGroup);
    generalPage->addWidget(formatGroup);
    generalPage->addStretch(1);
    OptionPageControl->addTab(General, QStringLiteral("General"));

    Times = new QWidget;
    Times->setObjectName(QStringLiteral("Times"));
    auto* zoneGroup = new QGroupBox(QStringLiteral(" Local time adjustment "), Times);
    mxFlatSpinEdit1 = new QSpinBox(zoneGroup);
    mxFlatSpinEdit1->setObjectName(QStringLiteral("mxFlatSpinEdit1"));
    mxFlatSpinEdit1->setRange(-8, 8);
    mxFlatSpinEdit1->setSingleStep(1);
    mxFlatSpinEdit1->setMinimumWidth(
        mxFlatSpinEdit1->fontMetrics().horizontalAdvance(QStringLiteral("-88")) + 36);
    auto* zoneRow = new QHBoxLayout;
    zoneRow->addWidget(mxFlatSpinEdit1);
    zoneRow->addWidget(new QLabel(QStringLiteral("Hours"), zoneGroup));
    zoneRow->addStretch(1);
    auto* zoneLayout = new QVBoxLayout(zoneGroup);
    zoneLayout->addWidget(
        new QLabel(QStringLiteral("Hour to adjust to match your local time zone"), zoneGroup));
    zoneLayout->addLayout(zoneRow);
    auto* timesPage = new QVBoxLayout(Times);
    timesPage->addWidget(zoneGroup);
    timesPage->addStretch(1);
    OptionPageControl->addTab(Times, QStringLiteral("Time"));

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
    outputPage->addWidget(new QLabel(QStringLiteral("Save Report to:"), OutPut));
    outputPage->addLayout(saveRow);
    outputPage->addStretch(1);
    OptionPageControl->addTab(OutPut, QStringLiteral("Out Options"));

    ButtonOK = AddNamedButton(this, "ButtonOK", "&OK");
    ButtonCancel = AddNamedButton(this, "ButtonCancel", "&Cancel");
    ButtonHelp = AddNamedButton(this, "ButtonHelp", "&Help");
    ButtonOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(OptionPageControl);
    layout->addLayout(buttons);
    resize(400, 260);

    connect(mxFlatButton1, &QPushButton::clicked, this, &TFormOption::mxFlatButton1Click);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormOption::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormOption::ButtonCancelClick);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormOption::ButtonHelpClick);
    FormCreate();
}

void TFormOption::FormCreate() {
    SwitchFlatLook(this);
    OptionPageControl->setCurrentIndex(OptionPage);
    const TSettingsFile settings(SettingsFilePath());
    EditVSessions->setText(FromLocal(settings.ReadString(SessionsSetting)));
    mxFlatSpinEdit1->setValue(settings.ReadInteger(TimeZoneSetting));
    ComboLogFormat->setCurrentText(FromLocal(settings.ReadString(LogFormatSetting)));
    std::string folder = settings.ReadFolder(ReportFolderSetting);
    if (!IsExistingFolder(folder))
        folder = DefaultFolder(ReportFolderSetting);
    mxFlatEditSave->setText(FromLocal(folder));
}

void TFormOption::mxFlatButton1Click() {
    std::string folder;
    SelectFolder(folder);
    mxFlatEditSave->setText(FromLocal(folder));
}

void TFormOption::ButtonOKClick() {
    const std::string folder = ToLocal(mxFlatEditSave->text());
    if (!IsExistingFolder(folder)) {
        ShowWarningBox(QStringLiteral("Save report path error."));
        return;
    }
    // A format string that does not compile is told, and nothing is stored.
    const std::string logFormat = ToLocal(ComboLogFormat->currentText());
    const std::variant<TLogFormat, std::string> format = LogFormatNamed(logFormat);
    if (const auto* fault = std::get_if<std::string>(&format)) {
        ShowWarningBox(FromLocal("Log format: " + *fault));
        return;
    }
    const std::string sessions = ToLocal(EditVSessions->text());
    // The spin box's text, written with the ASCII minus whatever the locale shows.
    const std::string timeZone = std::to_string(mxFlatSpinEdit1->value());
    const TSettingsFile settings(SettingsFilePath());
    settings.WriteString(SessionsSetting, sessions);
    settings.WriteString(TimeZoneSetting, timeZone);
    settings.WriteString(ReportFolderSetting, folder);
    settings.WriteString(LogFormatSetting, logFormat);
    ProgramRun().LogFormat = std::get<TLogFormat>(format);
    // Read as the Analysis dialog reads it; a text that is no whole number stops here, after
    // the writes, and leaves AnalysisInfo as it was.
    AnalysisInfo.SessionMinutes = IntegerValue(sessions);
    SetTimeZone(AnalysisInfo, timeZone);
    AnalysisInfo.ReportDir = folder;
    accept();
}

void TFormOption::ButtonCancelClick() {
    reject();
}

void TFormOption::ButtonHelpClick() {
    OpenProgramHelpFile();
}
