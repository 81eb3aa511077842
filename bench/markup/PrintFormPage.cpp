/*
 * Builds a purchase-plan page by putting numbered rows between a fixed head and tail until the
 * wanted UTF-8 size is reached. The row number alone decides what is added: a section row before
 * numbers 1, 101, 201 and so on, a pair of rows joined by rowspan for each fifth number, and a
 * single row otherwise. Nothing is random, so the same size gives the same text each time. All
 * rows come to 14 columns once their spans are counted, and this must stay equal to
 * kPrintFormColumns.
 */
#include "PrintFormPage.h"

using namespace Qt::StringLiterals;

namespace {

// The first header row covers 3 + 5 + 3 + 1 + 2 = 14 columns; the second has the 10 cells that lie
// under its colspans.
const QString kHead =
    u"<html>\r\n<head><meta charset=\"utf-8\"><title>План закупки</title></head>\r\n<body>\r\n"
    u"<p class=\"title\">План закупки товаров, работ, услуг на 2024 год</p>\r\n"
    u"<table border=\"1\" class=\"positions\">\r\n"
    u"<tr>\r\n<th rowspan=\"2\">№</th>\r\n<th rowspan=\"2\">Код по ОКВЭД2</th>\r\n<th rowspan=\"2\">Код по "
    u"ОКПД2</th>\r\n"
    u"<th colspan=\"5\">Условия договора</th>\r\n<th colspan=\"3\">Сведения о цене</th>\r\n"
    u"<th rowspan=\"2\">Способ закупки</th>\r\n<th colspan=\"2\">Электронная форма</th>\r\n</tr>\r\n"
    u"<tr>\r\n<th>Предмет договора</th>\r\n<th>Требования</th>\r\n<th>Код по ОКЕИ</th>\r\n<th>Наименование</th>\r\n"
    u"<th>Количество</th>\r\n<th>Регион</th>\r\n<th>Сумма</th>\r\n<th>Валюта</th>\r\n<th>Да/нет</th>\r\n"
    u"<th>Примечание</th>\r\n</tr>\r\n"_s;

const QString kTail = u"</table>\r\n<p>Итого позиций по плану</p>\r\n</body>\r\n</html>\r\n"_s;

// The attributes must begin with a space, as they follow the tag name directly.
QString cell(const QString& content, const QString& attributes = {})
{
    return u"<td"_s + attributes + u">"_s + content + u"</td>\r\n"_s;
}

// With firstOfPair the first two cells reach into the next row, so continuation() must follow at
// once.
QString position(int number, bool firstOfPair)
{
    const QString n = QString::number(number);
    QString row = u"<tr>\r\n"_s;
    if (firstOfPair)
        row += cell(n, u" rowspan=\"2\""_s) + cell(u"17.23"_s, u" rowspan=\"2\""_s);
    else
        row += cell(n) + cell(u"17.23"_s);
    row += cell(u"17.23.13.19"_s + u'.' + n);
    row += cell(u"Поставка бумаги офисной формата А4 &laquo;Снегурочка&raquo;<br>для нужд учреждения № "_s + n);
    row += cell(u"Соответствие ГОСТ&nbsp;Р&nbsp;57641-2017"_s);
    // Stays between 100 and 999: number 950 gives 150.00.
    row += cell(u"796"_s) + cell(u"Штука"_s) + cell(QString::number(number % 900 + 100) + u".00"_s);
    row += cell(u"45000000000 г. Москва"_s);
    row += cell(QString::number(number * 37 % 100000) + u" 345,67"_s, u" class=\"sum\""_s);
    row += cell(u"Российский рубль"_s);
    row += cell(u"Запрос котировок в электронной форме"_s) + cell(u"Да"_s) + cell(QString());
    return row + u"</tr>\r\n"_s;
}

// The second row of a pair: the first two columns come from the row above.
QString continuation(int number)
{
    // Writes 12 cells; the two spanned from above make up the 14.
    QString row = u"<tr>\r\n"_s;
    row += cell(u"17.23.13.20"_s + u'.' + QString::number(number));
    row += cell(u"Поставка конвертов<br>с окном"_s) + cell(QString()) + cell(u"796"_s) + cell(u"Штука"_s);
    row += cell(u"50.00"_s) + cell(u"45000000000 г. Москва"_s) + cell(u"1 200,00"_s) + cell(u"Российский рубль"_s);
    row += cell(u"Закупка у единственного поставщика"_s) + cell(u"Нет"_s) + cell(u"&nbsp;"_s);
    return row + u"</tr>\r\n"_s;
}

QString section(int number)
{
    // Called for numbers 1, 101, 201, which become sections 1, 2 and 3.
    return u"<tr>\r\n"_s +
           cell(u"Раздел "_s + QString::number(number / 100 + 1) + u": закупки для обеспечения"_s,
                u" colspan=\"14\" class=\"section\""_s) +
           u"</tr>\r\n"_s;
}

}  // namespace

QString printFormPage(qsizetype utf8Bytes)
{
    QString page = kHead;
    // Head and tail count from the start, so a size below theirs gives a page without positions.
    qsizetype bytes = page.toUtf8().size() + kTail.toUtf8().size();
    for (int number = 1; bytes < utf8Bytes; ++number) {
        QString rows;
        if (number % 100 == 1)
            rows += section(number);
        if (number % 5 == 0)
            rows += position(number, true) + continuation(number);
        else
            rows += position(number, false);
        // Only the new rows are encoded to be measured; encoding the whole page on each turn would
        // make the work quadratic. The result overshoots the size by less than one turn's rows.
        bytes += rows.toUtf8().size();
        page += rows;
    }
    return page + kTail;
}
