#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Reading one page of the registry search's result: the count of records, the
// plan links of its entry blocks, and the number of the next page.
namespace harvest {

// What the page says about the number of records found.
struct ResultCount {
    enum class Kind {
        NoResults,    // the page says "Поиск не дал результатов"
        NoAnswer,     // neither the count nor the no-results text: not the expected page
        NoCountText,  // the count marker without " запис" after it
        Count,        // text holds the count
    };
    Kind kind = Kind::NoAnswer;
    QString text;
};

ResultCount readResultCount(const QString& page);

// The plan links of the entry blocks, in page order, each made absolute with
// portalBase when it begins with '/' and with "&amp;" replaced by '&'; blocks
// without a link give nothing. rest is what remains of the page once every
// block has been cut off its front, exactly as deleting the text up to and
// including the first eleven characters of each block's marker would leave it.
// Linear in the page's length.
struct EntryLinks {
    QStringList links;
    QString rest;
    int blocks = 0;  // entry blocks cut, with a link or without
};

EntryLinks cutEntryLinks(const QString& page, const QString& portalBase);

// The paginator of what remains of a page: nullopt when there is no further
// page, otherwise the text of goToPage(...) of the item after the active page
// (possibly empty when that item has no goToPage).
std::optional<QString> NextPageNumber(const QString& rest);

}  // namespace harvest
