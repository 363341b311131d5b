/*
 * Turns the command line into a filled TOptions with CLI11, or into an exit status. ParseArguments
 * first has DeclareOptions bind options to members, so that the parse itself fills most of
 * TOptions; the inputs are not bound, and TakeInputs gathers them afterwards from the parse order.
 * Unknown and then Refusal look at the result, while UsageMessage rewords what CLI11 threw.
 * Whichever finds something wrong gives one text, which is told with the help on standard error.
 * The validators made by Needs check a value and also carry the words for its message.
 */
#include "cli/Options.h"

#include "analysis/LineFilters.h"
#include "analysis/formats/LogFormats.h"
#include "cli/Complain.h"
#include "cli/ExitStatus.h"
#include "cli/HelpLayout.h"
#include "cli/TimeArgument.h"
#include "core/Helpers.h"
#include "core/LogSource.h"
#include "core/Version.h"
#include "core/Workers.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <iostream>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <variant>

namespace {

// Above the options in the help.
constexpr const char* Synopsis =
    "Usage: quorvane-cli [--json] [--report DIR] [--domain NAME] [--no-report] [--strict]\n"
    "                    [--from TIME] [--to TIME] [--time-zone HOURS]\n"
    "                    [--session-minutes N] [--format html|csv] [--memory MB]\n"
    "                    [--threads N] [--timeout SECONDS] [--password-stdin]\n"
    "                    [--save-partial FILE] [--state FILE] [--geoip FILE]\n"
    "                    [--log-format FORMAT] [--exclude-host HOST]...\n"
    "                    [--ignore-robots] [--anonymize]\n"
    "                    [FILE | - | --project FILE.qlx | --fetch URL]...\n"
    "       quorvane-cli --merge [--json] [--report DIR] [--domain NAME] [--no-report]\n"
    "                    [--format html|csv] [--memory MB] [--save-partial FILE]\n"
    "                    PARTIAL...\n"
    "Analyses web server access logs (NCSA common and combined, with the virtual host,\n"
    "W3C extended, or in the server's own format) as one run and writes\n"
    "the report. A log compressed with gzip (such as access.log.2.gz) is read as it\n"
    "is decompressed; \"-\" reads a log from standard input.\n";

// Below the options in the help.
constexpr const char* Afterword =
    "Log files enter the run as in the desktop program's log list: a file the quick\n"
    "format test refuses, or a path already taken (letter case ignored), is reported\n"
    "and skipped.\n"
    "\n"
    "A line whose time or bytes cannot be read is left out of every figure, and the\n"
    "reading goes on; for each file with such lines, their number and the first of them\n"
    "are reported on standard error, and --json lists the first ten.\n"
    "\n"
    "Files: qlx.ini (the settings of the desktop program) and the folders \"report\"\n"
    "and \"DownloadFiles\" lie beside the program in a program folder that can be\n"
    "written (such as the build folder); for an installed program, or a read-only\n"
    "folder, qlx.ini lies in $XDG_CONFIG_HOME/quorvane (default ~/.config/quorvane)\n"
    "and the two folders in $XDG_DATA_HOME/quorvane (default ~/.local/share/quorvane).\n"
    "\n"
    "Exit status: 0 when every file was taken and read to its end (lines left out or\n"
    "not, without --strict), 1 when a file or project was refused or unreadable, a\n"
    "download failed, a file stopped on an error, a line was left out under --strict,\n"
    "no file was left to analyse, the report folder is missing or could not be\n"
    "written, or a partial result or state was refused or could not be written, 2 for\n"
    "a usage error, 128 + the signal's number when SIGINT or SIGTERM ended it (a\n"
    "download under way leaves no file behind, a state file is left as it was).\n";

// The check of a typed option's value, named by what the value must be ("whole hours from
// -24 to 24"): `read` gives the value of a text, nothing for a text it refuses, and the
// value goes on to CLI11 in decimal digits, which it reads into the option's type.
template <typename TRead> CLI::Validator Needs(const std::string& needs, TRead read) {
    // CLI11 takes an empty string from the function as success and other text as the error. The
    // same words are given as the validator's name, which NeedsOf reads back for the message; the
    // description stays empty, so that the help does not repeat them.
    return CLI::Validator(
        [needs, read](std::string& text) {
            const auto value = read(text);
            if (!value)
                return needs;
            // The text is changed in place, and CLI11 converts what it finds there afterwards. The
            // cast lets counts, seconds and enumerators all pass through to_string: --from
            // 1899-12-31 becomes 86400, one day after the day the seconds are counted from.
            text = std::to_string(static_cast<std::int64_t>(*value));
            return std::string();
        },
        "", needs);
}

// The bounds are captured by value because the function outlives this call: it is kept in the
// option's validator and runs during the parse.
auto WholeNumbers(std::int32_t low, std::int32_t high) {
    return [low, high](std::string_view text) { return WholeNumber(text, low, high); };
}

// The largest value that the 32-bit members TimeoutSeconds and SessionMinutes can hold, so a
// number within this bound also fits when CLI11 converts it.
constexpr std::int32_t AnyCount = std::numeric_limits<std::int32_t>::max();

// What a value must be, as the check of its option names it; any text for an option
// without a check.
std::string NeedsOf(CLI::Option& option) {
    // Asked without a name, get_validator gives the option's first validator and throws
    // OptionNotFound where there is none. The options declared here have at most one, made by
    // Needs, so its name is the wording wanted.
    try {
        return option.get_validator()->get_name();
    } catch (const CLI::OptionNotFound&) {
        return "a value";
    }
}

// What a usage error that CLI11 found says. CLI11 names the option whose value is missing
// or refused at the message's start ("--timeout: 1 required SECONDS missing"); both are told
// as what the option needs ("--timeout needs a whole number of seconds above 0"). Other
// errors, such as a flag given a value that is neither true nor false, in CLI11's words.
std::string UsageMessage(CLI::App& app, const CLI::ParseError& error) {
    const std::string_view message = error.what();
    for (CLI::Option* option : app.get_options()) {
        const std::string name = option->get_name();
        // Positionals are passed over, and so are flags, whose maximum of expected values is 0.
        // The colon and the blank belong to the comparison, so that an option whose name merely
        // begins a longer one does not match.
        if (option->nonpositional() && option->get_items_expected_max() != 0 &&
            message.starts_with(name + ": "))
            return name + " needs " + NeedsOf(*option);
    }
    // The message was only viewed so far; the copy lets it outlast the error object.
    return std::string(message);
}

// What cannot be run among the options given, in the order the rules are told.
std::optional<std::string> Refusal(const TOptions& options) {
    // Only a FILE argument "-" means standard input; after --project or --fetch the same text is
    // an ordinary value. Several rules below share this answer.
    const bool readsStandardInput = std::ranges::any_of(options.Inputs, [](const TInput& input) {
        return input.Kind == TInput::TKind::File && input.Path == StandardInputName;
    });
    // This holds for --merge too, whose partial results are FILE arguments. DeclareOptions lets
    // FILE be absent, so that the lack is told here and not by CLI11.
    if (options.Inputs.empty())
        return "no log file given";
    if (options.Merge) {
        if (options.State)
            return "--merge and --state cannot go together";
        // What counts is that an option was given, not its value: --time-zone 0 fills the optional
        // and is refused with --merge, although it shifts nothing.
        if (options.From || options.To || options.TimeZoneHours || options.SessionMinutes)
            return "--merge takes --from, --to, --time-zone and --session-minutes from the "
                   "partial results";
        if (!options.ExcludeHosts.empty() || options.IgnoreRobots || options.Anonymize)
            return "--merge takes --exclude-host, --ignore-robots and --anonymize from the "
                   "partial results";
        if (readsStandardInput || std::ranges::any_of(options.Inputs, [](const TInput& input) {
                return input.Kind != TInput::TKind::File;
            }))
            return "--merge takes partial result files only";
    }
    if (options.State && readsStandardInput)
        return "--state cannot follow standard input (\"-\")";
    // An empty optional equals no string, so this holds only when --save-partial was given as "-".
    // The constant is named for standard input, but here it stands for standard output, where the
    // JSON would run into the partial result.
    if (options.SavePartial == StandardInputName && (options.Json || readsStandardInput))
        return "--save-partial - writes to standard output: not with --json or \"-\"";
    // The password takes the first line of standard input, which would then be missing from a log
    // that comes through the same stream.
    if (options.PasswordFromStdin && readsStandardInput)
        return "--password-stdin and \"-\" cannot both read standard input";
    if (const std::optional<std::string> item = UnreadableHostItem(options.ExcludeHosts))
        return "--exclude-host: cannot read '" + *item + "'";
    // Only the fault is of use here. The format that was read is dropped, and options.LogFormat
    // stays the text as typed.
    if (options.LogFormat) {
        const std::variant<TLogFormat, std::string> format = LogFormatNamed(*options.LogFormat);
        if (const auto* fault = std::get_if<std::string>(&format))
            return "--log-format: " + *fault;
    }
    return std::nullopt;
}

// The options whose values are inputs, each with the kind of its inputs.
using TInputOptions = std::array<std::pair<const CLI::Option*, TInput::TKind>, 3>;

// The inputs in the order given, whatever their kind.
void TakeInputs(const CLI::App& app, const TInputOptions& inputs, TOptions& options) {
    // For each kind, the index of its next value. CLI11 enters an option into the parse order once
    // per value, while results() holds the values of one option, so both are walked together:
    // "a.log --project p.qlx b.log" gives FILE 0, --project 0, FILE 1, hence a.log, p.qlx, b.log.
    // The rule that the last value wins does not shorten results(), so a repeated --project keeps
    // all its values.
    std::array<std::size_t, std::tuple_size_v<TInputOptions>> taken{};
    for (const CLI::Option* option : app.parse_order())
        for (std::size_t kind = 0; kind < inputs.size(); ++kind)
            if (option == inputs[kind].first)
                options.Inputs.push_back({option->results()[taken[kind]++], inputs[kind].second});
}

// The first unknown option given. CLI11 keeps it apart from the rest, and "--" too, which
// ends the options.
std::optional<std::string> Unknown(const CLI::App& app) {
    for (const std::string& argument : app.remaining())
        if (argument != "--")
            return "unknown option '" + argument + "'";
    return std::nullopt;
}

// Declares every option, bound to its member of `options` (--version to `version`), in the
// order of the help; the options whose values are inputs are read from the parse order.
TInputOptions DeclareOptions(CLI::App& app, TOptions& options, bool& version) {
    // Members are bound by reference, so options and version must outlive the parse. A member that
    // is an optional stays empty when its option is absent, which keeps a typed value apart from a
    // default that comes from elsewhere.
    app.add_flag("--json", options.Json,
                 "print the results and the outcome of each file as JSON\n"
                 "(without it, a summary of the figures is printed)");
    // No variable is given for --project and --fetch: CLI11 keeps their values, and the pointers
    // returned at the end let TakeInputs recognise them in the parse order.
    CLI::Option* const projects =
        app.add_option("--project", "analyse the log files of a log project, in its order")
            ->type_name("FILE.qlx");
    CLI::Option* const fetches =
        app.add_option("--fetch",
                       "download a log into the folder \"DownloadFiles\" (see Files below)\n"
                       "and analyse it: http://[USER@]HOST/PATH, https://[USER@]HOST/PATH or\n"
                       "ftp://[USER@]HOST[:PORT]/PATH (PATH from the log-in folder, %2F at\n"
                       "its start for the root). A name taken already gets a number:\n"
                       "access.log, access0.log, access1.log, ...\n"
                       "Credentials: best in ~/.netrc (readable by you alone), used for the\n"
                       "host of a URL that names no user; for a URL that names one, the\n"
                       "password from --password-stdin or the environment variable\n"
                       "QUORVANE_PASSWORD. A password written into the URL\n"
                       "(USER:PASSWORD@HOST) works too, but every user of the machine can\n"
                       "read it in the list of processes.")
            ->type_name("URL");
    app.add_flag("--password-stdin", options.PasswordFromStdin,
                 "read the password for the users named in --fetch URLs from the\n"
                 "first line of standard input");
    // The words given to Needs must state the same limits as the function beside them, since they
    // are all the user is told of a refused value: "--timeout needs a whole number of seconds
    // above 0".
    app.add_option("--timeout", options.TimeoutSeconds,
                   "stop a download that has not ended after SECONDS (default: the\n"
                   "\"timeout\" setting of the [FTP] section of qlx.ini, else an hour)")
        ->type_name("SECONDS")
        ->transform(Needs("a whole number of seconds above 0", WholeNumbers(1, AnyCount)));
    app.add_option("--report", options.ReportDir,
                   "write the report into DIR, which must exist (default: the \"Save\"\n"
                   "setting of qlx.ini, else the folder \"report\"; see Files below)")
        ->type_name("DIR");
    app.add_option("--domain", options.Domain,
                   "the web site named on the report, whose own referrers are internal (default: "
                   "the \"domain\" setting)")
        ->type_name("NAME");
    // Declares --from and --to alike but for endOfDay, which the inner function copies because it
    // runs after this one has returned. It has to be transform: check would throw the changed text
    // away, and CLI11 would try to convert the date itself into a number.
    const auto time = [&](const char* name, std::optional<std::int64_t>& target, bool endOfDay,
                          const char* description) {
        app.add_option(name, target, description)
            ->type_name("TIME")
            ->transform(
                Needs("a date and time: YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS",
                      [endOfDay](std::string_view text) { return ParseIsoTime(text, endOfDay); }));
    };
    time("--from", options.From, false,
         "count only the lines whose time (after --time-zone) lies in the range,\n"
         "both ends included: YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS\n"
         "(a date alone: its first second for --from, its last for --to)");
    // Without a description of its own, --to is listed with --from.
    time("--to", options.To, true, "");
    app.add_option("--time-zone", options.TimeZoneHours,
                   "shift every time by whole HOURS, -24 to 24 (default: the \"TimeZone\"\n"
                   "setting of qlx.ini, else 0)")
        ->type_name("HOURS")
        ->transform(Needs("whole hours from -24 to 24", WholeNumbers(-24, 24)));
    app.add_option("--session-minutes", options.SessionMinutes,
                   "the visitor session timeout, whole minutes above 0 (default: the\n"
                   "\"Sessions\" setting, else 30)")
        ->type_name("N")
        ->transform(Needs("a whole number of minutes above 0", WholeNumbers(1, AnyCount)));
    // The bound 1 << 20 is the 1048576 of the message; the two must change together.
    app.add_option("--memory", options.MemoryMegabytes,
                   "the megabytes the tables of the run may take together (default: the\n"
                   "\"MemoryMB\" setting, else 180); past them, the tables keep the\n"
                   "entries with the most hits and estimate the rest, with error bounds")
        ->type_name("MB")
        ->transform(Needs("whole megabytes from 1 to 1048576", WholeNumbers(1, 1 << 20)));
    // Threads is not an optional, so a typed 0 and an absent option leave the same value. The
    // message takes its upper bound from MaxWorkers, whereas the help text spells out 256, so a
    // new limit has to be written there as well.
    app.add_option("--threads", options.Threads,
                   "the worker threads that read a log, from 0 (automatic) to 256\n"
                   "(default: the environment variable QUORVANE_THREADS, else the\n"
                   "\"Threads\" setting, else as many as the CPUs that the affinity and\n"
                   "the cgroup's CPU quota leave the process); the results are the same\n"
                   "at every count")
        ->type_name("N")
        ->transform(
            Needs("a whole number from 0 to " + std::to_string(MaxWorkers), ParseWorkerCount));
    // The names must match exactly, so HTML in capitals is refused. Needs turns the enumerator
    // into its number, which CLI11 reads back into TReportFormat; the names therefore exist only
    // here, and a new format needs a branch here as well as in the message and the help.
    app.add_option("--format", options.Format,
                   "write the report as HTML pages (the default) or as CSV files for\n"
                   "spreadsheet programs: summary.csv and one file per table")
        ->type_name("html|csv")
        ->transform(Needs("html or csv", [](std::string_view text) {
            return text == "html"  ? std::optional(TReportFormat::Html)
                   : text == "csv" ? std::optional(TReportFormat::Csv)
                                   : std::nullopt;
        }));
    app.add_flag("--no-report", options.NoReport, "count only, write no report");
    // The "-" after --save-partial is taken as this option's value, not as a FILE, so it does not
    // make the run read standard input.
    app.add_option("--save-partial", options.SavePartial,
                   "also write everything the run counted into FILE (\"-\": standard\n"
                   "output), a partial result that --merge adds to others")
        ->type_name("FILE");
    app.add_flag("--merge", options.Merge,
                 "the files given are partial results: merge them into one result, the\n"
                 "same as one run over all their logs, and report on it as usual; the\n"
                 "partial results must have been counted with the same --from, --to,\n"
                 "--time-zone and --session-minutes, which they bring along");
    app.add_option("--state", options.State,
                   "incremental run: read of each log only what FILE does not hold yet\n"
                   "(the lines added since, a log renamed, compressed or copied and\n"
                   "emptied by rotation included), add it to what FILE holds, report on\n"
                   "everything, and keep it in FILE for the next run (created when\n"
                   "missing; replaced whole, never left half-written)")
        ->type_name("FILE");
    app.add_option("--geoip", options.GeoIP,
                   "the country database of the hosts' addresses, a GeoLite2 or DB-IP\n"
                   "country file in the MaxMind format (default: the \"GeoIPDatabase\"\n"
                   "setting, else the database shipped with the program)")
        ->type_name("FILE");
    // Kept as text and tried by Refusal after the parse, so that a fault is told in the words of
    // LogFormatNamed and not by one fixed phrase, as Needs would do.
    app.add_option("--log-format", options.LogFormat,
                   "the format of every log: auto (each file's own, found from its\n"
                   "first lines), common, combined, vhost_combined, nginx (its \"main\"\n"
                   "layout), w3c, or the server's own format string: an Apache LogFormat\n"
                   "('%h %l %u %t \"%r\" %>s %b') or an nginx log_format ('$remote_addr -\n"
                   "$remote_user [$time_local] \"$request\" $status $body_bytes_sent');\n"
                   "fields the counting does not use are skipped (default: the\n"
                   "\"LogFormat\" setting, else auto)")
        ->type_name("FORMAT");
    app.add_option("--exclude-host", options.ExcludeHosts,
                   "leave the lines of HOST out of every figure and table, counted apart as\n"
                   "ExcludedHits: an IPv4 or IPv6 address, a network (192.0.2.0/24,\n"
                   "2001:db8::/32), a host name (letter case ignored) or *.NAME for every\n"
                   "name under NAME; may be given again (default: the \"ExcludeHosts\"\n"
                   "setting)")
        ->type_name("HOST")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    app.add_flag("--ignore-robots", options.IgnoreRobots,
                 "leave the hits of robots and crawlers (as the robots table names them) out\n"
                 "of every figure and table, counted apart as RobotHits; the robots table\n"
                 "stays empty (default: the \"IgnoreRobots\" setting)");
    app.add_flag("--anonymize", options.Anonymize,
                 "cut every client address to its /24 (IPv4) or /48 (IPv6) before anything\n"
                 "of it is counted or kept: hosts, visits, countries, the lines left out,\n"
                 "the report, the JSON, partial results and states; host names stay as\n"
                 "they are (default: the \"Anonymize\" setting)");
    app.add_flag("--strict", options.Strict, "treat a line left out as a failure (exit status 1)");
    // CLI11 declares a help flag of its own in the constructor of the app. Setting it anew
    // replaces that one, which gives it this text and this place in the list.
    app.set_help_flag("-h,--help", "show this help");
    app.add_flag("--version", version, "show the version");
    // FILE has no dashes and is thus positional. It may occur any number of times, none included,
    // and has no variable, like the two options beside it. The pairing of option and kind in this
    // array is what TakeInputs relies on.
    return {{{app.add_option("FILE")->expected(0, -1)->allow_extra_args(), TInput::TKind::File},
             {projects, TInput::TKind::Project},
             {fetches, TInput::TKind::Fetch}}};
}

} // namespace

std::optional<int> ParseArguments(int argc, char** argv, TOptions& options) {
    CLI::App app(Synopsis);
    app.footer(Afterword);
    app.formatter(std::make_shared<THelpLayout>());
    // An option given again stands for what it says last.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Unknown options are kept apart and told below.
    app.allow_extras();
    bool version = false;
    // The option defaults set above are copied into an option when it is declared, so they must
    // come before this call.
    const TInputOptions inputs = DeclareOptions(app, options, version);

    std::optional<std::string> refusal;
    try {
        // The bound members are filled in here. After an error, options may be filled only in
        // part, and the exit status returned then tells the caller to stop.
        app.parse(argc, argv);
        // Tested ahead of the other checks, because --version alone names no FILE and would be
        // refused for that.
        if (version) {
            std::cout << ProductName << " v" << VersionNumberText << " build " << VersionBuildText
                      << '\n';
            return ExitOk;
        }
        // The inputs must be in place before Refusal looks at them.
        TakeInputs(app, inputs, options);
        // An unknown option is told ahead of the other rules, since a mistyped name can be what
        // breaks them: after a misspelt --fetch, the URL would count as a FILE.
        refusal = Unknown(app);
        if (!refusal)
            refusal = Refusal(options);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler must come first, or a request for
        // help would end as a usage error.
        std::cout << app.help();
        return ExitOk;
    } catch (const CLI::ParseError& error) {
        refusal = UsageMessage(app, error);
    }
    if (!refusal)
        return std::nullopt;
    // After an error the help goes to standard error, whereas --help prints it on standard output,
    // so a script that captures the results does not find usage text among them.
    Complain(*refusal);
    std::cerr << app.help();
    return ExitUsage;
}
