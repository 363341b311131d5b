#include "cli/Choices.h"

#include "analysis/Countries.h"
#include "analysis/formats/LogFormats.h"
#include "cli/Complain.h"
#include "core/ProgramFolders.h"
#include "core/Settings.h"
#include "core/Workers.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

void ApplyChoices(TAnalysisRun& run, const TOptions& options) {
    const TSettingsFile settings(SettingsFilePath());
    // A setting that cannot be read counts as its default, and the user is told where it is.
    const auto number = [&settings](const TTextSetting& setting, TNumberRange range) {
        return settings.ReadWholeNumber(setting, range,
                                        [](const std::string& message) { Complain(message); });
    };
    run.Info.SessionMinutes = options.SessionMinutes
                                  ? *options.SessionMinutes
                                  : IntegerValue(number(SessionsSetting, SessionsRange));
    SetTimeZone(run.Info, options.TimeZoneHours ? std::to_string(*options.TimeZoneHours)
                                                : number(TimeZoneSetting, TimeZoneRange));
    if (options.From || options.To)
        run.Info.Range = TTimeRange{options.From, options.To};
    run.Info.ReportDir = options.ReportDir.value_or(settings.ReadFolder(ReportFolderSetting));
    run.Info.DomainName = options.Domain.value_or(settings.ReadString(DomainSetting));
    run.Info.ReportFormat = options.Format;
    run.Budget.SetLimit(MemoryBudgetBytes(
        options.MemoryMegabytes.value_or(settings.ReadInteger(MemoryBudgetSetting))));
    run.Threads = WorkerCount(options.Threads, settings.ReadInteger(ThreadsSetting));
    const std::string format = options.LogFormat.value_or(settings.ReadString(LogFormatSetting));
    std::variant<TLogFormat, std::string> named = LogFormatNamed(format);
    if (const auto* fault = std::get_if<std::string>(&named))
        throw std::invalid_argument("the \"LogFormat\" setting: " + *fault);
    run.LogFormat = std::get<TLogFormat>(std::move(named));
    UseExtensionLists(SettingsExtensionLists(settings));
    UseSampleKey([settings] { return SettingsSampleKey(settings); });
    run.Templates = TemplateFolder();
    // The detail tables feed only the report, the JSON and what is kept for later runs;
    // counting alone goes without.
    run.GatherDetails =
        options.Json || !options.NoReport || options.SavePartial || options.Merge || options.State;
    // The countries are looked up as the logs are read: a merge reads none.
    const bool readsLogs = run.GatherDetails && !options.Merge;
    std::shared_ptr<const TCountryDatabase> database =
        readsLogs
            ? OpenCountryDatabase(options.GeoIP.value_or(settings.ReadString(GeoIPDatabaseSetting)))
            : nullptr;
    run.Info.CountryDatabase = IdentityOf(database);
    UseCountryDatabase(std::move(database));
    // A merge takes its filters from the partial results. The stored hosts that cannot be
    // read fail the run, unless --exclude-host takes their place.
    if (!options.Merge)
        run.Info.Filters = SettingsLineFilters(settings, [&options](const std::string& message) {
            if (options.ExcludeHosts.empty())
                throw std::invalid_argument(message);
        });
    if (!options.ExcludeHosts.empty())
        run.Info.Filters.ExcludedHosts = options.ExcludeHosts;
    run.Info.Filters.IgnoreRobots = run.Info.Filters.IgnoreRobots || options.IgnoreRobots;
    run.Info.Filters.Anonymize = run.Info.Filters.Anonymize || options.Anonymize;
}
