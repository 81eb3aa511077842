/*
 * Builds table lines from nothing but an index and a price step, so the same arguments give the
 * same text in every run, and reads how much memory the process has used at its highest point.
 */
#include "GeneratedTable.h"

#include <QStringList>

#include <sys/resource.h>

namespace benchsupport {

using namespace Qt::StringLiterals;

QString generatedTableLine(int i, int priceStep)
{
    const bool purchasePlan = i % 2 == 0;
    // Comes round every 5000 lines: 3 and 5003 both give 7700000003.
    const QString inn = QString::number(7700000000LL + i % 5000);
    // The order here is the column order. Plan number and position together identify a line: i =
    // 45 gives plan 2200000002, position 6. Its price is "45,55", or "52,55" with a priceStep of
    // 7.
    const QStringList fields = {
        u" "_s + inn,
        purchasePlan ? u"2020"_s : u"2021"_s,
        QString::number(2200000000LL + i / 20),
        QString::number(i % 20 + 1),
        u"Поставка канцелярских товаров и бумаги для офисной техники, партия "_s + QString::number(i),
        u"17.12.14.110"_s,
        purchasePlan ? QString() : u"Бумага для печати"_s,
        purchasePlan ? u" 17.12"_s : u" "_s,
        purchasePlan ? QString::number(i % 1000) : QString(),
        purchasePlan ? u"Штука"_s : QString(),
        QString::number(i % 100000 + priceStep) + u","_s + QString::number(10 + i % 90),
        purchasePlan ? u"Москва"_s : QString(),
        purchasePlan ? u"03.2020"_s : u" 2021"_s,
        purchasePlan ? u"12.2020"_s : u" "_s,
        u"Размещено"_s,
        purchasePlan ? u"Запрос котировок в электронной форме"_s : QString(),
        purchasePlan ? u"Да"_s : QString(),
        u"Государственное бюджетное учреждение 'Учреждение № "_s + QString::number(i % 5000) + u"'"_s,
        inn,
        u"Иванов Иван Иванович"_s,
        purchasePlan ? QString() : u"+7 (495) 123-45-67"_s,
        u"zakupki"_s + QString::number(i % 5000) + u"@example.ru"_s,
        purchasePlan ? u"223-ФЗ"_s : u"44-ФЗ"_s,
        purchasePlan ? u"https://portal.example/epz/orderplan/purchase-plan/card?guid=%1"_s.arg(i)
                     : u"https://portal.example/epz/orderplan/pg2020/general-info.html?plan-number=%1"_s.arg(i),
    };
    // No field holds a double quote, so nothing needs escaping; an empty field comes out as "".
    return u"\""_s + fields.join(u"\";\""_s) + u"\""_s;
}

double peakResidentMegabytes()
{
    // Zeroed first, so the result is 0 if the call fills nothing in.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace benchsupport
