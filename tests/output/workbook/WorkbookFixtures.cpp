/*
 * Pairs semicolon-separated table lines with the worksheet rows expected from them. Each function
 * returns the raw line, with its leading blanks, next to cells written as literals, so a changed
 * conversion rule shows up as a mismatch instead of being followed silently. The rows depend on
 * position: columns 9 and 11 may become numbers, and columns 13 and 14 depend on the law named in
 * column 23. MixedTable puts the five lines under the header as one table.
 */
#include "WorkbookFixtures.h"

namespace workbook_test {

using namespace Qt::StringLiterals;

// With "223-ФЗ" in column 23, columns 13 and 14 get "01." in front: "03.2020" becomes
// "01.03.2020", and the empty column 14 becomes a bare "01.", not an empty cell.
FixtureLine PurchasePlanLine()
{
    // Adjacent raw strings join without a line break, so each piece must end with its own
    // semicolon. Column 8, " 17.12", loses its blank but stays text, while "5" and "1500000" in
    // columns 9 and 11 become numbers.
    return {
        uR"(" 7701234567";"2020";"2200123456";"1";"Поставка бумаги для офиса";"17.12.14";"";" 17.12";"5";)"
        uR"("Штука";"1500000";"Москва";"03.2020";"";"Размещено";"Запрос котировок";"Да";"ООО 'Ромашка'";)"
        uR"("7701234567";"Иванов Иван Иванович";"";"zakaz@example.ru";"223-ФЗ";)"
        uR"("https://portal.example/purchase?guid=AB12")"_s,
        {TextCell(u"7701234567"_s),
         TextCell(u"2020"_s),
         TextCell(u"2200123456"_s),
         TextCell(u"1"_s),
         TextCell(u"Поставка бумаги для офиса"_s),
         TextCell(u"17.12.14"_s),
         EmptyCell(),
         TextCell(u"17.12"_s),
         NumberCell(5),
         TextCell(u"Штука"_s),
         NumberCell(1500000),
         TextCell(u"Москва"_s),
         TextCell(u"01.03.2020"_s),
         TextCell(u"01."_s),
         TextCell(u"Размещено"_s),
         TextCell(u"Запрос котировок"_s),
         TextCell(u"Да"_s),
         TextCell(u"ООО 'Ромашка'"_s),
         TextCell(u"7701234567"_s),
         TextCell(u"Иванов Иван Иванович"_s),
         EmptyCell(),
         TextCell(u"zakaz@example.ru"_s),
         TextCell(u"223-ФЗ"_s),
         TextCell(u"https://portal.example/purchase?guid=AB12"_s)},
    };
}

// With "44-ФЗ" in column 23 no "01." is added: " 2021" in column 13 only loses its blank, and
// column 14, a lone blank, becomes an empty cell.
FixtureLine PlanScheduleLine()
{
    return {
        uR"(" 7709876543";"2021";"202103731000001";"7";"Ремонт кровли";"43.91.19.190";"Работы кровельные прочие";)"
        uR"(" ";"";"";"250000";"";" 2021";" ";"Утверждён";"";"";"ГБУ 'Школа № 5'";"7709876543";"Петров П.П.";)"
        uR"("+7 (495) 123-45-67";"school5@example.ru";"44-ФЗ";)"
        uR"("https://portal.example/schedule?plan-number=202103731000001")"_s,
        {TextCell(u"7709876543"_s),
         TextCell(u"2021"_s),
         TextCell(u"202103731000001"_s),
         TextCell(u"7"_s),
         TextCell(u"Ремонт кровли"_s),
         TextCell(u"43.91.19.190"_s),
         TextCell(u"Работы кровельные прочие"_s),
         EmptyCell(),
         EmptyCell(),
         EmptyCell(),
         NumberCell(250000),
         EmptyCell(),
         TextCell(u"2021"_s),
         EmptyCell(),
         TextCell(u"Утверждён"_s),
         EmptyCell(),
         EmptyCell(),
         TextCell(u"ГБУ 'Школа № 5'"_s),
         TextCell(u"7709876543"_s),
         TextCell(u"Петров П.П."_s),
         TextCell(u"+7 (495) 123-45-67"_s),
         TextCell(u"school5@example.ru"_s),
         TextCell(u"44-ФЗ"_s),
         TextCell(u"https://portal.example/schedule?plan-number=202103731000001"_s)},
    };
}

// Far too short to reach column 23, so no law applies and no "01." is expected in columns 13 and
// 14.
FixtureLine ShortLine()
{
    return {
        uR"(" 7700000001";"2022";"123")"_s,
        TextRow({u"7700000001"_s, u"2022"_s, u"123"_s}),
    };
}

// The shift moves values under other columns' rules. Column 9 now holds " 17" and becomes the
// number 17, while "10" and "3000" land in columns 10 and 12 and stay text. Column 23 holds the
// mail address instead of "223-ФЗ", so "04.2020" in column 14 gets no "01.".
FixtureLine JointInValueLine()
{
    return {
        uR"(" 7701234567";"2020";"2200123456";"2";"Бумага";"А4";"17.12.14";"";" 17";"10";"Пачка";"3000";)"
        uR"("Москва";"04.2020";"05.2020";"Размещено";"Аукцион";"Нет";"ООО 'Ромашка'";"7701234567";)"
        uR"("Иванов Иван Иванович";"";"zakaz@example.ru";"223-ФЗ";"https://portal.example/purchase?guid=CD34")"_s,
        {TextCell(u"7701234567"_s),
         TextCell(u"2020"_s),
         TextCell(u"2200123456"_s),
         TextCell(u"2"_s),
         TextCell(u"Бумага"_s),
         TextCell(u"А4"_s),
         TextCell(u"17.12.14"_s),
         EmptyCell(),
         NumberCell(17),
         TextCell(u"10"_s),
         TextCell(u"Пачка"_s),
         TextCell(u"3000"_s),
         TextCell(u"Москва"_s),
         TextCell(u"04.2020"_s),
         TextCell(u"05.2020"_s),
         TextCell(u"Размещено"_s),
         TextCell(u"Аукцион"_s),
         TextCell(u"Нет"_s),
         TextCell(u"ООО 'Ромашка'"_s),
         TextCell(u"7701234567"_s),
         TextCell(u"Иванов Иван Иванович"_s),
         EmptyCell(),
         TextCell(u"zakaz@example.ru"_s),
         TextCell(u"223-ФЗ"_s)},
    };
}

// Each value is expected back as plain text, even "=5" and "=1,5" in the number columns 9 and 11.
// The "44-ФЗ" in column 23 keeps "=2020" and "=2021" free of the "01." prefix.
FixtureLine FormulaLikeLine()
{
    // The ~ delimiter is needed because "=SUM(A1:A2)" contains a parenthesis followed by a quote,
    // which would end a plain raw string early.
    return {
        uR"~(" =1+2";"=SUM(A1:A2)";"+7";"-3";"=HYPERLINK('http://x')";"@x";"=A1";" ";"=5";"-";"=1,5";"+";)~"
        uR"~("=2020";"=2021";"=Статус";"'=текст";"=Нет";"=Заказчик";"=7700";"=Лицо";"=+7 495";"=mail@example.ru";)~"
        uR"~("44-ФЗ";"=ссылка")~"_s,
        TextRow({u"=1+2"_s,
                 u"=SUM(A1:A2)"_s,
                 u"+7"_s,
                 u"-3"_s,
                 u"=HYPERLINK('http://x')"_s,
                 u"@x"_s,
                 u"=A1"_s,
                 u""_s,
                 u"=5"_s,
                 u"-"_s,
                 u"=1,5"_s,
                 u"+"_s,
                 u"=2020"_s,
                 u"=2021"_s,
                 u"=Статус"_s,
                 u"'=текст"_s,
                 u"=Нет"_s,
                 u"=Заказчик"_s,
                 u"=7700"_s,
                 u"=Лицо"_s,
                 u"=+7 495"_s,
                 u"=mail@example.ru"_s,
                 u"44-ФЗ"_s,
                 u"=ссылка"_s}),
    };
}

// ShortLine follows a full line, so cells carried over from the row before would show there.
std::vector<FixtureLine> MixedTable()
{
    return {
        {HeaderLine(), TextRow(Titles())},
        PurchasePlanLine(),
        PlanScheduleLine(),
        ShortLine(),
        JointInValueLine(),
        FormulaLikeLine(),
    };
}

}  // namespace workbook_test
