#include "cli/ResumeRun.h"

#include "cli/RunInputs.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

bool given(const Options& options, const QString& name)
{
    return options.given.names.contains(name);
}

// What of the options given says something else than the journal's inputs;
// empty when nothing does.
platform::Outcome<QString> contradiction(const Options& options, const harvest::ControlSnapshot& inputs)
{
    if (!options.keyPhrases.isEmpty() || !options.keyFiles.isEmpty() || !options.subjectFiles.isEmpty()) {
        const platform::Outcome<harvest::ControlSnapshot> lists = runSnapshot(options);
        if (!lists)
            return platform::failed(lists.error());
        if ((!options.keyPhrases.isEmpty() || !options.keyFiles.isEmpty()) && lists.value().keyLines != inputs.keyLines)
            return u"ключевые фразы не совпадают"_s;
        if (!options.subjectFiles.isEmpty() &&
            (lists.value().subjectLines != inputs.subjectLines || !inputs.filterKeys2))
            return u"слова предмета договора (--subjects) не совпадают"_s;
    }
    const struct {
        const char16_t* name;
        bool journalValue;
    } flags[] = {{u"--no-structured", inputs.structured},
                 {u"--no-unstructured", inputs.notStructured},
                 {u"--no-44fz", inputs.fz44},
                 {u"--no-223fz", inputs.fz223}};
    for (const auto& flag : flags) {
        // Each of these options turns its filter off.
        if (given(options, QString::fromUtf16(flag.name)) && flag.journalValue)
            return QString(u"фильтр "_s + QString::fromUtf16(flag.name) + u" не совпадает"_s);
    }
    if (given(options, u"--years"_s) && (options.yearFrom != inputs.yearFrom || options.yearTo != inputs.yearTo)) {
        return u"годы --years %1-%2 не совпадают с %3-%4"_s.arg(options.yearFrom)
            .arg(options.yearTo)
            .arg(inputs.yearFrom)
            .arg(inputs.yearTo);
    }
    return QString();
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

    const platform::Outcome<QString> contradicting = contradiction(options, state.value().inputs);
    if (!contradicting)
        return platform::failed(contradicting.error());
    if (!contradicting.value().isEmpty()) {
        return platform::failed(u"прерванный сбор не продолжить: "_s + contradicting.value() +
                                u" с записанным в журнале сбора; продолжение идёт с параметрами прерванного "
                                u"сбора, их можно не указывать"_s);
    }

    ResumeRun resume{std::move(state).value(), {}, {}};
    resume.controls = resume.state.inputs;
    if (given(options, u"--interval"_s))
        resume.controls.intervalSeconds = options.intervalSeconds;
    resume.folder = QFileInfo(tablePath).absolutePath();
    if (!resume.folder.endsWith(QLatin1Char('/')))
        resume.folder += QLatin1Char('/');
    return resume;
}

}  // namespace cli
