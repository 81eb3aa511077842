#include "FixtureLines.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// fixtures/card.html: INN, contact, phone, e-mail. Functions, not QString
// objects: the tests build their expected lines during static initialisation.
QString purchaseCard()
{
    return u"\"7701234567\";\"Иванов 'Иван' Иванович\";\"\";\"zakupki@example.org\";"_s;
}

QString scheduleCard()
{
    return u"\"7701234567\";\"Иванов 'Иван' Иванович\";\"+7 (495) 123-45-67 'доб. 5'\";\"zakupki@example.org\";"_s;
}

QString noCard()
{
    return u"\"\";\"\";\"\";\"\";"_s;
}

QString PurchaseLine(const QString& keyField, const QString& link, const QString& positionColumns)
{
    // Period, regNumber; then the position's columns 4 to 17; status is in them.
    return u"\""_s + keyField + u"\";\"2021 - 2023\";\"2210001\";"_s + positionColumns + u"\"ГБУ 'Больница №1'\";"_s +
           purchaseCard() + u"\"223-ФЗ\";\""_s + link + u"\""_s;
}

}  // namespace

QStringList PurchaseFixtureLines(const QString& keyField, const QString& link)
{
    return {
        PurchaseLine(
            keyField, link,
            u"\"1\";\"Поставка программного обеспечения\";\"62.01.11.000\";\"\";\" 62.01 \";\"1500\";\"Штука\";"
            u"\"1234567,89\";\"Москва\";\"03.2021\";\"12.2021\";\"Размещен\";\"Запрос котировок\";\"Нет\";"_s),
        // Cells that spanned two lines of the page: CR and LF are written as blanks.
        PurchaseLine(keyField, link,
                     u"\"2\";\"Ремонт кровли здания\";\"43.21.10.140\";\"\";\" 43.21  \";\"2,5\";\"кв.  метр\";"
                     u"\"5000,00\";\"Москва\";\"04.2021\";\"06.2021\";\"Размещен\";\"Конкурс\";\"Нет\";"_s),
        PurchaseLine(
            keyField, link,
            u"\"3\";\"поставка бумаги 'Снегурочка'\";\"17.23.13.191\";\"\";\" 17.23\";\"10,005\";\"Килограмм\";"
            u"\"750,5\";\"Москва\";\"05.2021\";\"05.2021\";\"Размещен\";"
            u"\"Закупка у единственного поставщика\";\"Да\";"_s),
        // Listed in the small-business table only in a "<tr class=...>" row,
        // which the row scan does not read.
        PurchaseLine(keyField, link,
                     u"\"4\";\"Услуги связи (интернет)\";\"61.10.11.110\";\"\";\" 61.10\";\"3\";\"Месяц\";"
                     u"\"\";\"Москва\";\"01.2021\";\"12.2021\";\"Размещен\";\"Аукцион\";\"Нет\";"_s),
        // Listed as "5а": compared with letter case ignored.
        PurchaseLine(keyField, link,
                     u"\"5А\";\"Услуги 'медицинские'\";\"86.10.15.000\";\"\";\" 86.10\";\"1000\";\"Условная единица\";"
                     u"\"99,99\";\"Московская область\";\"07.2021\";\"07.2021\";\"Размещен\";"
                     u"\"Аукцион в электронной форме\";\"Да\";"_s),
    };
}

QString ScheduleFixtureLine(const QString& keyField, const QString& link, const QString& positionColumns,
                            const QString& amount, const QString& year)
{
    // Planning year, plan number; column 8 a lone blank; 9, 10, 12, 14, 16, 17
    // empty; status; customer name with quotes and "&#034;" as apostrophes.
    return u"\""_s + keyField + u"\";\"2022\";\"202203730000123\";"_s + positionColumns + u"\" \";\"\";\"\";\""_s +
           amount + u"\";\"\";\"01.01."_s + year + u"\";\"\";\"Утвержден\";\"\";\"\";\"МБОУ 'Школа' '№5'\";"_s +
           scheduleCard() + u"\"44-ФЗ\";\""_s + link + u"\""_s;
}

QStringList ScheduleFixtureLines(const QString& keyField, const QString& link)
{
    const QString code1 = u"\" 223770123456777010100100010000000244\";\"Поставка 'ноутбуков'\";"_s;
    const QString code2 = u"\" 223770123456777010100100020000000244\";\"Поставка канцтоваров\";"_s;
    const QString code3 = u"\" 223770123456777010100100030000000244\";\"Строительство школы\";"_s;
    return {
        // One code, blank-led; its name cleaned.
        ScheduleFixtureLine(keyField, link, code1 + u"\" 26.20.11.110\";\"Компьютеры портативные\";"_s, u"1234567,89"_s,
                            u"2022"_s),
        // Three codes (the cell ends in "<br>"), three names: only the first
        // code blank-led; the names cleaned of entities and tags.
        ScheduleFixtureLine(keyField, link, code2 + u"\" 17.12.14.110\";\"Бумага офисная\";"_s, u"500000,00"_s,
                            u"2022"_s),
        ScheduleFixtureLine(keyField, link, code2 + u"\"17.23.13.191\";\"Тетради школьные\";"_s, u"500000,00"_s,
                            u"2022"_s),
        ScheduleFixtureLine(keyField, link, code2 + u"\"22.29.25.000\";\"Канцелярские принадлежности\";"_s,
                            u"500000,00"_s, u"2022"_s),
        // Written in a "<tr class=...>" row before the total row; two codes and
        // one name: the second line has an empty column 7.
        ScheduleFixtureLine(keyField, link, code3 + u"\" 41.20.40.000\";\"Работы строительные\";"_s, u"10000000"_s,
                            u"2023"_s),
        ScheduleFixtureLine(keyField, link, code3 + u"\"43.39.19.190\";\"\";"_s, u"10000000"_s, u"2023"_s),
    };
}

QString WithoutCardColumns(const QString& line)
{
    QString out = line;
    if (out.count(purchaseCard()) == 1)
        return out.replace(purchaseCard(), noCard());
    if (out.count(scheduleCard()) == 1)
        return out.replace(scheduleCard(), noCard());
    return u"<no card columns in: "_s + line + u">"_s;
}

QByteArray FixtureBytes(const QString& name)
{
    QFile file(QString::fromUtf8(PH_EXTRACTION_FIXTURES) + u"/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void ServeFixture(testsupport::FakeRun& run, const QString& url, const QString& fixture)
{
    run.serve(url, FixtureBytes(fixture));
}

QByteArray TableFileWith(const QStringList& lines)
{
    QString text =
        u"\uFEFF\"Ключевая фраза поиска\";\"Период планирования / финансовый год планирования\";\"План\";"
        u"\"Позиция\";\"Предмет договора/Объект закупки\";\"ОКПД. Код\";\"ОКПД. Наименование\";\"ОКВЭД\";"
        u"\"Количество\";\"Единица измерения\";"
        u"\"Начальная максимальная цена договора / Объём финансового обеспечения, всего\";\"Регион\";"
        u"\"Планируемая дата / год размещения\";\"Срок исполнения договора\";\"Статус размещения\";"
        u"\"Способ закупки\";\"Участие субъектов малого и среднего предпринимательства\";\"Заказчик\";"
        u"\"ИНН заказчика\";\"Контактное лицо\";\"Телефон\";\"E-mail\";\"Тип плана\";\"Ссылка на план\"\r\n"_s;
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    return text.toUtf8();
}
