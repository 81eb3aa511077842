/*
 * Judges a finished or interrupted run by its counters: it looks for lost requests and for numbers
 * that do not fit together, and words each finding as a warning. Reviewer goes through the key
 * phrases in order, the search before its plans, and adds the cut cells last. Each warning carries
 * the positions of its key phrase and plan in the counters, or -1, and the report uses them to
 * sort warnings to their places. A warning marked dataMissing stands for data known to be lost;
 * the others point at something doubtful. summaryLines turns the same review into text with a
 * closing verdict. Column numbers count from 1 throughout.
 */
#include "harvest/record/RunReview.h"

#include "harvest/seam/RetryLoop.h"
#include "output/PositionsTable.h"
#include "output/WorkbookRow.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

// Ends the messages whose cause may be a new page layout. It begins with its own semicolon, so it
// is joined straight to a clause without a full stop.
const QString kPortalMayHaveChanged = u"; возможно, страницы портала изменились"_s;

// Columns of the card's customer details.
QList<int> cardColumns(PlanKind kind)
{
    // Column 21 belongs to the card of a plan-schedule only; alwaysFilledColumns makes the same
    // difference, and the two must agree.
    return kind == PlanKind::PlanSchedule ? QList<int>{19, 20, 21, 22} : QList<int>{19, 20, 22};
}

// The columns a lost group leaves without values. The plan page gives the
// period or year, the status and the customer's name, and the customer link
// without which the card is not loaded either.
QList<int> columnsOf(PlanGroup group, PlanKind kind)
{
    switch (group) {
        case PlanGroup::PlanPage:
            return QList<int>{2, 15, 18} + cardColumns(kind);
        case PlanGroup::Customer:
            return cardColumns(kind);
        // A lost print form costs whole lines rather than single columns, so it names none here;
        // positionsLost covers it.
        case PlanGroup::PrintForm:
            break;
    }
    return {};
}

// Whether the lost groups leave the plan without its positions: the print
// form, or for a plan-schedule the plan page that names its print form.
bool positionsLost(const PlanCounts& plan)
{
    return plan.lost(PlanGroup::PrintForm) || (plan.kind == PlanKind::PlanSchedule && plan.lost(PlanGroup::PlanPage));
}

// Gives each column once, in ascending order. The plan page already includes the card's columns,
// so a plan-schedule that lost both the customer and the plan page would otherwise list 19 to 22
// twice. Sorting makes the titles follow the table whatever the order of the lost groups.
QList<int> lostColumns(const PlanCounts& plan)
{
    QList<int> columns;
    for (const PlanGroup group : plan.lostGroups) {
        for (const int column : columnsOf(group, plan.kind)) {
            if (!columns.contains(column))
                columns.append(column);
        }
    }
    std::sort(columns.begin(), columns.end());
    return columns;
}

// Wording for messages only; the report file has its own fixed names for the same groups.
QString groupName(PlanGroup group)
{
    switch (group) {
        case PlanGroup::PlanPage:
            return u"страница плана"_s;
        case PlanGroup::PrintForm:
            return u"печатная форма"_s;
        case PlanGroup::Customer:
            return u"страница и карточка заказчика"_s;
    }
    return {};
}

// Column 1 is title 0 of the list. A column below 1 or beyond the last title would read outside
// it.
QString quotedTitles(const QList<int>& columns)
{
    QStringList titles;
    for (const int column : columns)
        titles.append(u"\""_s + output::columnTitles().at(column - 1) + u"\""_s);
    return titles.join(u", "_s);
}

// The link stands in when no number is known, so that the message still identifies the plan.
QString planName(const PlanCounts& plan)
{
    return u"план "_s + (plan.number.isEmpty() ? plan.link : plan.number);
}

// Serves one review: it keeps a reference to the counters, which must outlive it, and review()
// moves the result out, so it is to be called once per object.
class Reviewer {
public:
    explicit Reviewer(const RunCounters& counters) : m_counters(counters) {}

    RunReview review()
    {
        const std::vector<KeyPhraseCounts>& keyPhrases = m_counters.keyPhrases();
        for (size_t k = 0; k < keyPhrases.size(); ++k) {
            reviewSearch(static_cast<int>(k), keyPhrases[k]);
            for (size_t p = 0; p < keyPhrases[k].plans.size(); ++p)
                reviewPlan(static_cast<int>(k), static_cast<int>(p), keyPhrases[k].plans[p]);
        }
        // The workbook holds a value cut; the table keeps it whole.
        for (const RunCounters::CellCut& cut : m_counters.cellCuts()) {
            // A cut cell is known by its table line and not by a plan, hence -1 twice. Each arg
            // call fills the lowest marker left, so the calls must follow the numbering; %4 stands
            // twice in the text and one call fills both.
            add(RunWarning::Kind::CellCut, -1, -1,
                u"строка %1 таблицы, столбец %2 (%3): текст длиннее %4 знаков (%5) обрезан в книге Excel до %4 "
                u"знаков; в таблице CSV он записан целиком"_s.arg(cut.line)
                    .arg(cut.column)
                    .arg(quotedTitles({cut.column}))
                    .arg(output::kWorkbookCellLimit)
                    .arg(cut.characters),
                {cut.column});
        }
        // A member is not moved by a plain return, so without std::move the whole list would be
        // copied.
        return std::move(m_review);
    }

private:
    // Every warning is built here, which gives all messages the same prefix. dataMissing is false
    // unless asked for; lost search pages and failed requests of a plan ask for it, and that
    // decides the verdict on the whole run.
    void add(RunWarning::Kind kind, int keyPhrase, int plan, const QString& message, QList<int> columns = {},
             bool dataMissing = false)
    {
        RunWarning warning;
        warning.kind = kind;
        warning.keyPhrase = keyPhrase;
        warning.plan = plan;
        warning.columns = std::move(columns);
        warning.dataMissing = dataMissing;
        warning.message = u"Предупреждение: "_s + message;
        m_review.warnings.push_back(std::move(warning));
    }

    // The checks do not exclude each other, so one search can give several warnings, and one for
    // each lost or unrecognised page.
    void reviewSearch(int index, const KeyPhraseCounts& key)
    {
        const QString phrase = u"по ключевой фразе <"_s + key.keyPhrase + u"> "_s;
        for (const QString& page : key.lostPages) {
            QString message = phrase;
            // Page numbers are texts here. Losing page 1 means nothing was collected, while losing
            // page 4 leaves the plans of pages 1 to 3, and the messages differ accordingly.
            if (page == u"1"_s)
                message += u"не загрузилась первая страница результатов поиска; планы этой ключевой фразы не собраны"_s;
            else
                message += u"не загрузилась страница "_s + page +
                           u" результатов поиска; планы с нее и со следующих страниц не собраны"_s;
            add(RunWarning::Kind::SearchLost, index, -1, message, {}, true);
        }
        // A page of another kind (an error page of a proxy, a changed portal)
        // is no empty search: it says nothing of what the portal holds.
        for (const QString& page : key.unrecognisedPages) {
            add(RunWarning::Kind::UnrecognisedPage, index, -1,
                phrase + u"страница результатов поиска "_s + page +
                    u" не похожа на страницу портала: на ней нет ни числа найденных записей, ни слов \"Поиск не дал "
                    u"результатов\"; планы с нее не собраны"_s +
                    kPortalMayHaveChanged);
        }
        // A bound of 0 means there is nothing to tell. With a bound of 5 taken from 50 reported
        // entries, the message names both numbers; without a reported count it names the bound
        // alone.
        if (key.pageBound > 0) {
            const QString bound = QString::number(key.pageBound);
            // Both branches are made QString explicitly, so that the conditional has one type even
            // where string concatenation yields a builder object.
            const QString why = key.boundedBy
                                    ? QString(u"по числу найденных записей ("_s + QString::number(*key.boundedBy) +
                                              u") их не больше "_s + bound)
                                    : QString(u"без числа найденных записей загружается не больше "_s + bound);
            add(RunWarning::Kind::PagesBeyondCount, index, -1,
                phrase + u"портал предлагал страницы результатов поиска и после "_s + bound + u"-й, но "_s + why +
                    u"; дальше страницы не загружались"_s + kPortalMayHaveChanged);
        }
        // The entry blocks of every page loaded are counted, repeats and blocks
        // without a link included: fewer than reported means pages were missed.
        if (key.searchFinished && key.lostPages.isEmpty() && key.reported && key.entryBlocks < *key.reported) {
            // With 120 entries reported and 100 blocks counted this warns; with 120 or more blocks
            // it does not. An unfinished search or a lost page already explains a shortfall, so
            // neither is reported a second time.
            add(RunWarning::Kind::SearchShortfall, index, -1,
                phrase + u"поиск сообщил о "_s + QString::number(*key.reported) +
                    u" записях, а страницы результатов перечислили только "_s + QString::number(key.entryBlocks) +
                    u"; обход страниц прекратился раньше времени"_s + kPortalMayHaveChanged);
        }
    }

    void reviewPlan(int keyIndex, int index, const PlanCounts& plan)
    {
        // The counts of a plan broken off midway are partial, and the checks below would take them
        // for faults of the pages.
        if (!plan.finished)
            return;
        const QString name = planName(plan) + u": "_s;
        // All lost groups of a plan share one warning. It lists the columns left without values,
        // the loss of all positions, or both, as for a plan-schedule whose plan page was lost.
        if (!plan.lostGroups.empty()) {
            QStringList groups;
            for (const PlanGroup group : plan.lostGroups)
                groups.append(groupName(group));
            const QList<int> columns = lostColumns(plan);
            QStringList missing;
            if (!columns.isEmpty())
                missing.append(u"значений столбцов "_s + quotedTitles(columns));
            if (positionsLost(plan))
                missing.append(u"всех позиций плана"_s);
            // A block given up at once (its response over the limit) was not
            // repeated: the text says so rather than count attempts not made.
            const QString tries = QString::number(kBlockAttempts);
            // With two groups lost, 0 gives the number of attempts, 2 says the request was not
            // repeated, and 1 gives the wording that allows for either. std::cmp_equal compares
            // the int with the container's size without a sign conversion.
            const int atOnce = plan.lostWithoutRepeat;
            const QString how = atOnce == 0 ? u"за "_s + tries + u" попыток"_s
                                : std::cmp_equal(atOnce, plan.lostGroups.size())
                                    ? u"(запрос не повторялся)"_s
                                    : u"за "_s + tries + u" попыток или без повтора запроса"_s;
            add(RunWarning::Kind::RequestsFailed, keyIndex, index,
                name + u"не загрузились "_s + how + u": "_s + groups.join(u", "_s) + u"; не хватает "_s +
                    missing.join(u" и "_s),
                columns, true);
        }
        // Without a table read, or with the positions lost, an absent table or zero lines would
        // say nothing new about the portal.
        if (plan.tableRead && !positionsLost(plan))
            reviewTable(keyIndex, index, plan, name);
        // Runs even when groups were lost, since columns explained by the loss are left out there
        // and the others can still be checked.
        reviewColumns(keyIndex, index, plan, name);
    }

    void reviewTable(int keyIndex, int index, const PlanCounts& plan, const QString& name)
    {
        // This does not end the check: a table read as it stands may also have given no lines.
        if (plan.tooBigToNormalise) {
            add(RunWarning::Kind::TableTooBig, keyIndex, index,
                name +
                    u"таблица позиций печатной формы слишком велика для нормализации и прочитана как есть; "
                    u"значения объединенных ячеек могут стоять не в своих столбцах"_s);
        }
        if (!plan.positionsTable) {
            // Tells a plan page without a link to the print form from a print form without the
            // table, since the place to look differs.
            const QString what = plan.printForm == PlanCounts::PrintForm::NotRequested
                                     ? u"на странице плана нет ссылки на печатную форму, позиции не загружены"_s
                                     : u"в печатной форме нет таблицы позиций, строки не записаны"_s;
            add(RunWarning::Kind::NoPositionsTable, keyIndex, index, name + what + kPortalMayHaveChanged);
        } else if (plan.lines == 0 && plan.filteredOut == 0) {
            // Zero lines are suspicious only if no row was filtered out. A table of 12 rows with 0
            // lines and 0 filtered warns; with 0 lines and 12 filtered the filter explains it.
            add(RunWarning::Kind::NoLines, keyIndex, index,
                name + u"таблица позиций печатной формы (строк: "_s + QString::number(plan.tableRows) +
                    u") не дала ни одной строки"_s + kPortalMayHaveChanged);
        }
    }

    // Warns of a column that is empty in every line of the plan: 40 empty cells in 40 lines count,
    // 39 do not, since a single filled cell shows that the column is still being read.
    void reviewColumns(int keyIndex, int index, const PlanCounts& plan, const QString& name)
    {
        // With no lines, each count of 0 would equal the number of lines and every column would
        // seem empty.
        if (plan.lines == 0)
            return;
        // Columns already named in the warning about failed requests are not reported again as a
        // change of the pages.
        const QList<int> explained = lostColumns(plan);
        QList<int> empty;
        for (const int column : alwaysFilledColumns(plan.kind)) {
            if (plan.emptyColumns[static_cast<size_t>(column - 1)] == plan.lines && !explained.contains(column))
                empty.append(column);
        }
        if (empty.isEmpty())
            return;
        add(RunWarning::Kind::EmptyColumns, keyIndex, index,
            name + (empty.size() == 1 ? u"столбец "_s : u"столбцы "_s) + quotedTitles(empty) +
                u" пусты во всех строках ("_s + QString::number(plan.lines) +
                u"), хотя страницы плана их всегда заполняют"_s + kPortalMayHaveChanged,
            empty);
    }

    const RunCounters& m_counters;
    RunReview m_review;
};

}  // namespace

// False for a review without warnings. Losses from before a continuation are not known here, so
// callers add Recovery::stillMissing() themselves.
bool RunReview::dataMissing() const
{
    return std::any_of(warnings.begin(), warnings.end(), [](const RunWarning& w) { return w.dataMissing; });
}

RunReview reviewRun(const RunCounters& counters)
{
    return Reviewer(counters).review();
}

// reviewColumns relies on this list: a column that may rightly stay blank in all lines of a plan
// would bring a false warning if added. Column 7 and column 21 are checked for a plan-schedule
// only; 8, 9, 10, 12, 13, 14 and 16 only for the other kind.
QList<int> alwaysFilledColumns(PlanKind kind)
{
    // Every column that the kind's extraction fills from its pages: the plan
    // page (period or year, status, customer), the link (plan number), the
    // positions table and the customer's card. Columns with fixed texts (1,
    // 17, 23, 24, and 13 of a plan-schedule) are left out.
    if (kind == PlanKind::PlanSchedule)
        return {2, 3, 4, 5, 6, 7, 11, 15, 18, 19, 20, 21, 22};
    return {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 22};
}

// The report writes these as the kind of a warning, so a changed text changes the format for its
// readers. Some differ from the enumerator, such as search-pages-lost for SearchLost.
QString warningKindName(RunWarning::Kind kind)
{
    switch (kind) {
        case RunWarning::Kind::NoPositionsTable:
            return u"no-positions-table"_s;
        case RunWarning::Kind::NoLines:
            return u"no-lines"_s;
        case RunWarning::Kind::EmptyColumns:
            return u"empty-columns"_s;
        case RunWarning::Kind::SearchShortfall:
            return u"search-shortfall"_s;
        case RunWarning::Kind::SearchLost:
            return u"search-pages-lost"_s;
        case RunWarning::Kind::RequestsFailed:
            return u"requests-failed"_s;
        case RunWarning::Kind::TableTooBig:
            return u"table-too-big"_s;
        case RunWarning::Kind::UnrecognisedPage:
            return u"not-a-result-page"_s;
        case RunWarning::Kind::PagesBeyondCount:
            return u"pages-beyond-count"_s;
        case RunWarning::Kind::CellCut:
            return u"cell-cut"_s;
    }
    return {};
}

// The order is fixed: a line for each key phrase, the warnings, the recovery line if there is one,
// and the verdict last.
QStringList summaryLines(const RunCounters& counters, const RunReview& review, const std::optional<Recovery>& recovery)
{
    QStringList lines;
    for (const KeyPhraseCounts& key : counters.keyPhrases()) {
        QString line = u"Итог по ключевой фразе <"_s + key.keyPhrase + u">: "_s;
        // A continuation that fetched only lost plans made no search, so it has no reported count
        // to show and the plans themselves are counted instead.
        if (key.lostPlansOnly)
            line += u"поиск не повторялся, заново загружались планы: "_s + QString::number(key.plans.size());
        else
            line += u"поиск сообщил записей: "_s + (key.reportedText.isEmpty() ? u"нет данных"_s : key.reportedText) +
                    u", собрано планов: "_s + QString::number(key.planLinks);
        line += u", планов со строками: "_s + QString::number(key.plansWithLines()) + u", строк позиций: "_s +
                QString::number(key.lines());
        if (!key.walkFinished)
            line += u" (обработка прервана)"_s;
        lines.append(line);
    }
    for (const RunWarning& warning : review.warnings)
        lines.append(warning.message);
    if (recovery)
        lines.append(recovery->summaryLine());
    const QString count = QString::number(review.warnings.size());
    // The same condition as dataMissing in the report file, so the log and the report give the
    // same verdict; change both together.
    const bool missing = review.dataMissing() || (recovery && recovery->stillMissing());
    // Missing data is tested before the number of warnings, because losses from an earlier run can
    // remain when this run has no warnings. The line then says the data is incomplete and gives a
    // count of 0.
    if (missing)
        lines.append(u"Проверка сбора: данные собраны не полностью, предупреждений: "_s + count);
    else if (review.warnings.empty())
        lines.append(u"Проверка сбора: предупреждений нет"_s);
    else
        lines.append(u"Проверка сбора: предупреждений: "_s + count);
    return lines;
}

}  // namespace harvest
