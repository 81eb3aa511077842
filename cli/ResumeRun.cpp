/*
 * Turns --resume into the state, controls and folder a continued run starts from. resumeRun has
 * the journal read first, then compares the options given with the journal's inputs, and fills its
 * result only when both steps succeed. The controls come from the journal, so an option left out
 * cannot change what is harvested.
 */
#include "cli/ResumeRun.h"

#include "cli/RunInputs.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// A field such as yearFrom holds a value either way, so only this list of names tells whether the
// option was typed.
bool given(const Options& options, const QString& name)
{
    return options.given.names.contains(name);
}

// The refusal of an option that says something else than the journal.
platform::Failed contradicted(const QString& what)
{
    return platform::failed(u"прерванный сбор не продолжить: "_s + what +
                            u" с записанным в журнале сбора; продолжение идёт с параметрами прерванного "
                            u"сбора, их можно не указывать"_s);
}

// Checks that the options given say what the journal's inputs say; a failure
// names the first that does not (or why a list given cannot be read).
platform::Outcome<> agreesWithJournal(const Options& options, const harvest::ControlSnapshot& inputs)
{
    // List files are read only when a list was given; otherwise resuming does not need them to
    // exist.
    if (!options.keyPhrases.isEmpty() || !options.keyFiles.isEmpty() || !options.subjectFiles.isEmpty()) {
        const platform::Outcome<harvest::ControlSnapshot> lists = runSnapshot(options);
        if (!lists)
            return platform::failed(lists.error());
        // Arguments and file lines are compared as one list, line by line and in order, so a
        // phrase first read from a file may now be given as an argument.
        if ((!options.keyPhrases.isEmpty() || !options.keyFiles.isEmpty()) && lists.value().keyLines != inputs.keyLines)
            return contradicted(u"ключевые фразы не совпадают"_s);
        // Giving a subjects file turns the subject filter on, so a journal with that filter off
        // contradicts it even when the lines are equal, for instance both empty.
        if (!options.subjectFiles.isEmpty() &&
            (lists.value().subjectLines != inputs.subjectLines || !inputs.filterKeys2))
            return contradicted(u"слова предмета договора (--subjects) не совпадают"_s);
    }
    const struct {
        const char16_t* name;
        bool journalValue;
    } flags[] = {{u"--no-structured", inputs.structured},
                 {u"--no-unstructured", inputs.notStructured},
                 {u"--no-44fz", inputs.fz44},
                 {u"--no-223fz", inputs.fz223}};
    // With --no-44fz given, a journal whose fz44 is true is refused. An option not given is not
    // compared, even if the journal has that filter off.
    for (const auto& flag : flags) {
        // Each of these options turns its filter off.
        if (given(options, QString::fromUtf16(flag.name)) && flag.journalValue)
            return contradicted(u"фильтр "_s + QString::fromUtf16(flag.name) + u" не совпадает"_s);
    }
    if (given(options, u"--years"_s) && (options.yearFrom != inputs.yearFrom || options.yearTo != inputs.yearTo)) {
        return contradicted(u"годы --years %1-%2 не совпадают с %3-%4"_s.arg(options.yearFrom)
                                .arg(options.yearTo)
                                .arg(inputs.yearFrom)
                                .arg(inputs.yearTo));
    }
    return {};
}

}  // namespace

platform::Outcome<ResumeRun> resumeRun(const Options& options)
{
    const QString tablePath = QFileInfo(options.resumeTable).absoluteFilePath();
    if (given(options, u"--dir"_s)) {
        return platform::failed(u"--dir не задаётся вместе с --resume: данные дописываются в папку таблицы "_s +
                                QDir::toNativeSeparators(tablePath));
    }
    platform::Outcome<harvest::JournalState> state = harvest::resumableRun(tablePath);
    if (!state)
        return platform::failed(u"прерванный сбор не продолжить: "_s + state.error());

    const platform::Outcome<> agrees = agreesWithJournal(options, state.value().inputs);
    if (!agrees)
        return platform::failed(agrees.error());

    // The state is moved out here, so from now on the inputs must be read from resume.state, not
    // from state.
    ResumeRun resume{std::move(state).value(), {}, {}};
    resume.controls = resume.state.inputs;
    if (given(options, u"--interval"_s))
        resume.controls.intervalSeconds = options.intervalSeconds;
    resume.folder = QFileInfo(tablePath).absolutePath();
    // Only a root folder already ends with '/'; a second one is not added there.
    if (!resume.folder.endsWith(QLatin1Char('/')))
        resume.folder += QLatin1Char('/');
    return resume;
}

}  // namespace cli
