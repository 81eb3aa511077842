#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>

namespace harvest {

// The pages of a run that stay the same for the whole run, a customer's page
// and its registration card, kept by address so that later plans of the same
// customer reuse them instead of asking the portal again. At most kCapacity
// pages are kept; the page used least recently goes first. Only pages whose
// request block completed are kept, so a failed load is always retried.
class LoadedPages {
public:
    // Customer pages and cards of 32 addresses: a run's customers usually come
    // one per key phrase, each with one page and one card.
    static constexpr int kCapacity = 32;

    struct Page {
        QString text;     // decoded, as the extraction reads it
        QByteArray body;  // the bytes as received
    };

    // The page kept for url, now the most recently used; nullptr when none.
    const Page* find(const QString& url);
    // Keeps the page for url, replacing what was kept for it.
    void keep(const QString& url, Page page);
    void clear();

    int size() const { return static_cast<int>(m_order.size()); }

private:
    struct Entry {
        QString url;
        Page page;
    };
    std::list<Entry> m_order;  // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_byUrl;
};

}  // namespace harvest
