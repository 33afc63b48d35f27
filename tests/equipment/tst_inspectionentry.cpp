// Inspections entered whole, as a device in the field sends them: an equipment
// inspection with its checklist answers, defects and the conclusion derived
// from them, an accessory inspection, photographs of an inspection or a
// defect, and the sender's key that stores a resent inspection only once.
#include "attachments.h"
#include "equipmenttestdb.h"
#include "inspectionentry.h"
#include "massinspection.h"
#include "submissions.h"

#include <QtTest>

using namespace tz;
using namespace tz::eq;
using tz::db::Params;

Q_DECLARE_METATYPE(tz::eq::InspectionEntry)
Q_DECLARE_METATYPE(tz::acc::AccessoryInspection)

namespace {

// Takes the date in day, month, year order and passes it on to QDate as year, month, day, so d(15,
// 12, 2026) is 15 December 2026 and the dates in the rows read day first.
QDate d(int day, int month, int year) { return QDate(year, month, day); }
// Every entry is dated kToday and also gets kToday as its "today" argument, so the expected
// validity dates, such as 15.12.2027, do not depend on the clock.
const QDate kToday = d(15, 12, 2026);
// A well-formed submission key. keyStoresOnce sends it first in upper case and then as written,
// and expects the same record back both times.
const QString kKey = QStringLiteral("3f0c2a9e-5b1d-4c7a-9e21-7d4b8a6c1f02");

// Builds a minimal kind "1" entry for item poradi with kToday's date and a technician, and with no
// answers, defects or key. Item 1 is the card whose last revision is stored as 10.2.2026. Item 2
// is also accepted, while 99 does not exist.
InspectionEntry revision(int poradi = 1)
{
    InspectionEntry e;
    e.poradi = poradi;
    e.kind = QStringLiteral("1");
    e.datum = kToday;
    e.provedl = QStringLiteral("Ing. Petr Dvořák");
    return e;
}

// Sets only the yes/no result, so Cislo and TEXT stay empty and the row shows up in the answers
// column as "n:true//" or "n:false//".
ChecklistAnswer yesNo(int polozka, bool yes)
{
    ChecklistAnswer a;
    a.polozka = polozka;
    a.fulfilled = yes;
    return a;
}

// A catalogue number of 0 needs its own text. A nonzero number with empty text is stored with the
// catalogue's text. The nutne and overit flags decide whether the defect's number goes into Body1
// or Body2.
DefectEntry defect(const QString &text, int catalogue, bool nutne, bool overit)
{
    DefectEntry x;
    x.zavada = text;
    x.catalogue = catalogue;
    x.nutne = nutne;
    x.overit = overit;
    x.odstranit = QStringLiteral("Neprodleně");
    return x;
}

// Four fixed leading bytes, then 'j' filler up to size. Because of std::max, a size below 4 still
// gives those four bytes, and maxPhotoSize()+1 gives a buffer one byte over the limit.
QByteArray jpeg(int size = 64)
{
    QByteArray b("\xFF\xD8\xFF\xE0", 4);
    b += QByteArray(std::max(0, size - 4), 'j');
    return b;
}

// Counts of every table an entry writes.
QString tableCounts(EquipmentTestDb &t)
{
    // Each table's row count, plus item 1's last revision date and the accessory's planned date. A
    // refused entry must leave all of this unchanged, card dates included.
    QStringList parts;
    for (const char *table : {"zz_revize", "zz_polozkyrev", "zz_zavady", "web_podani", "revize", "prilohy"})
        parts << QStringLiteral("%1=%2").arg(QLatin1String(table)).arg(t.count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))));
    parts << t.db->scalar("select Dat_Revize from zz_basic where Poradi=1").toString();
    parts << t.db->scalar("select DAT_PLAN_1 from basic where PORADI=1").toString();
    return parts.join(u' ');
}

} // namespace

// Each test builds its own EquipmentTestDb, so no row or slot sees what another one stored.
class TstInspectionEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Per row: the entry, the stored conclusion (a null QVariant when not stated), Body1 and
    // Body2, the stored defect texts joined by '|', and the answered checklist rows joined by
    // spaces.
    void equipmentEntry_data()
    {
        QTest::addColumn<InspectionEntry>("entry");
        QTest::addColumn<QVariant>("zpusobile");
        QTest::addColumn<QString>("body1");
        QTest::addColumn<QString>("body2");
        QTest::addColumn<QString>("defectTexts");
        QTest::addColumn<QString>("answers"); // polozka:vysledek/cislo/text of the answered rows

        InspectionEntry passed = revision();
        passed.answers = {yesNo(1, true), yesNo(2, true)};
        // All answers are yes and there are no defects, so the stored conclusion is fit and both
        // Body fields stay empty.
        QTest::newRow("passed without defects") << passed << QVariant(true) << "" << "" << "" << "1:true// 2:true//";

        InspectionEntry failed = revision();
        failed.answers = {yesNo(3, false)};
        // The text is empty, so the expected stored text is catalogue entry 1's. Because nutne is
        // set, Body1 reads "1".
        failed.defects = {defect(QString(), 1, true, false)};
        QTest::newRow("failed item, catalogue defect before use")
            << failed << QVariant(false) << "1" << "" << "Trhlina ve svaru nosné konstrukce" << "3:false//";

        InspectionEntry verify = revision();
        // Worked example: only the second defect has nutne, so Body1 is "2". The first and second
        // have overit, so Body2 is "1, 2". The third, catalogue 16 with no flags, appears in
        // neither field, yet its catalogue text is stored as defect 3.
        verify.defects = {defect("Chybí kryt spojky", 0, false, true), defect("Uvolněný šroub", 3, true, true),
                          defect(QString(), 16, false, false)};
        QTest::newRow("typed defects, to verify") << verify << QVariant(false) << "2" << "1, 2"
                                                  << "Chybí kryt spojky|Uvolněný šroub|Na zařízení chybí štítek s nosností" << "";

        InspectionEntry values = revision();
        ChecklistAnswer value;
        value.polozka = 5;
        value.fulfilled = true;
        value.value = QStringLiteral("12,5");
        ChecklistAnswer text;
        text.polozka = 13;
        // Quotes and an apostrophe in the answer text must be stored and read back exactly as
        // given.
        text.text = QStringLiteral("Kontrola \"na místě\"; O'Neill");
        values.answers = {value, text};
        // Fitness is explicitly left unstated and there are no defects, so the stored Zpusobile
        // must stay null.
        values.zpusobile = QVariant();
        QTest::newRow("value and text, fitness not stated")
            << values << QVariant() << "" << "" << "" << "5:true/12,5/ 13://Kontrola \"na místě\"; O'Neill";

        InspectionEntry unfit = revision();
        unfit.zpusobile = false;
        unfit.defects = {defect("Drobná koroze", 0, false, false)};
        // A stated "unfit" with one defect without flags stores false and leaves both Body fields
        // empty.
        QTest::newRow("unfit, defect without flags") << unfit << QVariant(false) << "" << "" << "Drobná koroze" << "";
    }

    void equipmentEntry()
    {
        QFETCH(InspectionEntry, entry);
        EquipmentTestDb t;
        const EnteredInspection r = enterInspection(*t.db, entry, kToday);
        QVERIFY(!r.earlier);
        // On a fresh database, the first revision of this kind gets sequence number 1 in the
        // protocol number.
        QCOMPARE(r.protocolNumber, QStringLiteral("R-1/ZZ"));
        // the card's part: last and next date, validity by the revision interval (12 months)
        QCOMPARE(t.db->scalar("select Dat_Revize from zz_basic where Poradi=1").toDate(), kToday);
        // The validity runs 12 months, the revision interval, from the inspection date: 15.12.2026
        // gives 15.12.2027, both on the card and in the returned platnost.
        QCOMPARE(t.db->scalar("select Next_Revize from zz_basic where Poradi=1").toDate(), d(15, 12, 2027));
        QCOMPARE(r.platnost, d(15, 12, 2027));
        // Every revision gets all 12 checklist rows, however many were answered. The unanswered
        // ones are checked below to stay empty.
        QCOMPARE(t.count("select count(*) from zz_polozkyrev p join zz_revize r on r.Polozky=p.Revize where r.iD=:id",
                         Params{{"id", r.id}}),
                 12);
        // the conclusion as stored
        const QVariant zp = t.db->scalar("select Zpusobile from zz_revize where iD=:id", Params{{"id", r.id}});
        QFETCH(QVariant, zpusobile);
        // Nullness is compared first because a null QVariant and false both give toBool() false.
        QCOMPARE(zp.isNull(), zpusobile.isNull());
        if (!zp.isNull())
            QCOMPARE(zp.toBool(), zpusobile.toBool());
        QTEST(t.db->scalar("select Body1 from zz_revize where iD=:id", Params{{"id", r.id}}).toString(), "body1");
        QTEST(t.db->scalar("select Body2 from zz_revize where iD=:id", Params{{"id", r.id}}).toString(), "body2");
        QCOMPARE(t.db->scalar("select Provedl from zz_revize where iD=:id", Params{{"id", r.id}}).toString(), entry.provedl);
        // the defects in their order, numbered from 1
        QStringList texts;
        tz::db::Dataset ds(t.db.get());
        ds.setSql("select z.PC, z.Zavada from zz_zavady z join zz_revize r on r.Zavady=z.ID where r.iD=:id order by z.PC");
        ds.setParam("id", r.id);
        ds.open();
        // The PC column must run 1, 2, 3… in the order the defects were given, with no gaps.
        int pc = 0;
        for (ds.first(); !ds.eof(); ds.next()) {
            QCOMPARE(ds.value("PC").toInt(), ++pc);
            texts << ds.value("Zavada").toString();
        }
        ds.close();
        QTEST(texts.join(u'|'), "defectTexts");
        // One defect number comes back for each defect sent.
        QCOMPARE(r.defectNumbers.size(), entry.defects.size());
        // the answered rows (the others stay empty)
        QStringList answered;
        ds.setSql("select p.Polozka, p.Vysledek, p.Cislo, p.TEXT from zz_polozkyrev p join zz_revize r on r.Polozky=p.Revize "
                  "where r.iD=:id and (p.Vysledek is not null or p.Cislo is not null or p.TEXT is not null) order by p.Polozka");
        ds.setParam("id", r.id);
        ds.open();
        for (ds.first(); !ds.eof(); ds.next()) {
            // A null Vysledek prints as empty, so an unanswered result differs from "false" in the
            // expected string.
            const QVariant v = ds.value("Vysledek");
            answered << QStringLiteral("%1:%2/%3/%4")
                            .arg(ds.value("Polozka").toInt())
                            .arg(v.isNull() ? QString() : (v.toBool() ? QStringLiteral("true") : QStringLiteral("false")),
                                 ds.value("Cislo").toString(), ds.value("TEXT").toString());
        }
        ds.close();
        QTEST(answered.join(u' '), "answers");
    }

    // Each row holds one faulty entry and a fragment the refusal's user text must contain.
    void refusedEntries_data()
    {
        QTest::addColumn<InspectionEntry>("entry");
        QTest::addColumn<QString>("message");

        InspectionEntry unknownItem = revision(99);
        QTest::newRow("unknown item") << unknownItem << "neexistuje";
        InspectionEntry kind = revision();
        kind.kind = QStringLiteral("4");
        QTest::newRow("electrical inspection") << kind << "jen pro revizi";
        InspectionEntry item = revision();
        item.answers = {yesNo(3, true), yesNo(99, false)};
        QTest::newRow("item not in the checklist") << item << "Položka 99";
        InspectionEntry key = revision();
        // Anything not in UUID form is refused before any lookup by key.
        key.key = QStringLiteral("1' or '1'='1");
        QTest::newRow("key not a UUID") << key << "UUID";
        InspectionEntry longName = revision();
        // 41 characters, one more than the 40 named in the message.
        longName.provedl = QString(41, u'x');
        QTest::newRow("technician name too long") << longName << "nejvýše 40";
        InspectionEntry catalogue = revision();
        catalogue.answers = {yesNo(3, false)};
        catalogue.defects = {defect(QString(), 999, true, false)};
        QTest::newRow("defect not in the catalogue") << catalogue << "číselníku";
        InspectionEntry noText = revision();
        // A defect text of spaces only counts as no text.
        noText.defects = {defect("  ", 0, true, false)};
        QTest::newRow("defect without text") << noText << "nemá text";
        InspectionEntry day = revision();
        day.datum = d(10, 2, 2026); // the stored last revision
        QTest::newRow("revision of that day recorded already") << day << "již zapsána";
    }

    // Creates the submission tables first so tableCounts can count web_podani and prilohy. It then
    // demands the same snapshot after the refusal, so a refused entry writes nothing at all.
    void refusedEntries()
    {
        QFETCH(InspectionEntry, entry);
        EquipmentTestDb t;
        tz::db::completeSubmissionTables(*t.db);
        const QString before = tableCounts(t);
        try {
            enterInspection(*t.db, entry, kToday);
            // Reached only when enterInspection returned instead of throwing.
            QFAIL("the entry was stored");
        } catch (const tz::db::Error &e) {
            QFETCH(QString, message);
            QVERIFY2(e.userText().contains(message), qPrintable(e.userText()));
        }
        QCOMPARE(tableCounts(t), before);
    }

    // A resent inspection (the answer was lost, or a queue kept offline is
    // sent again) finds the first one; the key of another record is refused.
    void keyStoresOnce()
    {
        EquipmentTestDb t;
        InspectionEntry e = revision();
        // Sent in upper case first. The resend below uses the lower-case key and must still find
        // the first submission, and the web_podani row is then found by the lower-case key.
        e.key = kKey.toUpper();
        e.defects = {defect(QString(), 1, true, false)};
        const EnteredInspection first = enterInspection(*t.db, e, kToday);
        e.key = kKey;
        const EnteredInspection again = enterInspection(*t.db, e, kToday);
        QVERIFY(!first.earlier);
        QVERIFY(again.earlier);
        QCOMPARE(again.id, first.id);
        QCOMPARE(again.protocolNumber, first.protocolNumber);
        // The resend returns the defect numbers of the first storing and adds no second defect.
        QCOMPARE(again.defectNumbers, QVector<int>{1});
        QCOMPARE(t.count("select count(*) from zz_revize"), 1);
        QCOMPARE(t.count("select count(*) from zz_zavady"), 1);
        QCOMPARE(t.count("select count(*) from web_podani where Klic=:k and Registr='zz' and Zaznam=:id",
                         Params{{"k", kKey}, {"id", first.id}}),
                 1);
        // the same key for another item
        InspectionEntry other = revision(2);
        other.key = kKey;
        // A key already bound to item 1's record is refused for item 2, and no revision is added.
        QVERIFY_THROWS_EXCEPTION(tz::db::Error, enterInspection(*t.db, other, kToday));
        QCOMPARE(t.count("select count(*) from zz_revize"), 1);
        // a second revision that day without a key is refused as the card refuses it
        QVERIFY_THROWS_EXCEPTION(tz::db::Error, enterInspection(*t.db, revision(), kToday));
        // the protocol numbers go on in the kind's sequence
        InspectionEntry next = revision(2);
        // The refused attempts used no number, so the next protocol after R-1/ZZ is R-2/ZZ.
        QCOMPARE(enterInspection(*t.db, next, kToday).protocolNumber, QStringLiteral("R-2/ZZ"));
    }

    // The stored card starts at 2026-03-10, 2027-03-10, 2024-03-10, 2027-03-10. A regular
    // inspection moves only the first pair: last becomes today and the plan one year on. Type "3"
    // also moves the second pair, with its plan three years on: 2026-12-15 gives 2029-12-15.
    void accessoryEntry_data()
    {
        QTest::addColumn<tz::acc::AccessoryInspection>("in");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("dates"); // DAT_POSL_1 DAT_PLAN_1 DAT_POSL_3 DAT_PLAN_3 after

        tz::acc::AccessoryInspection regular;
        regular.poradi = 1;
        regular.druh = QStringLiteral("R");
        regular.datum = kToday;
        regular.result = QStringLiteral("Nevyhovuje");
        regular.poznamka = QStringLiteral("Prodloužený článek; vyřadit");
        regular.provedl = QStringLiteral("Tomáš Kříž");
        regular.firma = QStringLiteral("Revize Zdvih s.r.o.");
        // The result "Nevyhovuje" is stored as given and still moves the dates.
        QTest::newRow("regular") << regular << "" << "2026-12-15 2027-12-15 2024-03-10 2027-03-10";
        tz::acc::AccessoryInspection thorough = regular;
        thorough.type = QStringLiteral("3");
        thorough.result = QStringLiteral("Vyhovuje");
        QTest::newRow("thorough moves both") << thorough << "" << "2026-12-15 2027-12-15 2026-12-15 2029-12-15";
        tz::acc::AccessoryInspection sameDay = regular;
        sameDay.datum = d(10, 3, 2026);
        // 10.3.2026 equals the stored DAT_POSL_1, so it counts as already recorded and the dates
        // stay as they were.
        QTest::newRow("that day recorded already") << sameDay << "již zapsána" << "2026-03-10 2027-03-10 2024-03-10 2027-03-10";
        tz::acc::AccessoryInspection gone = regular;
        gone.poradi = 99;
        QTest::newRow("no such accessory") << gone << "v evidenci není" << "2026-03-10 2027-03-10 2024-03-10 2027-03-10";
        tz::acc::AccessoryInspection wrongKind = regular;
        // Accessory 1 is registered under kind R, so the same number under L is not found.
        wrongKind.druh = QStringLiteral("L");
        QTest::newRow("another kind's number") << wrongKind << "v evidenci není" << "2026-03-10 2027-03-10 2024-03-10 2027-03-10";
        tz::acc::AccessoryInspection type2 = regular;
        type2.type = QStringLiteral("2");
        // Only the types the data accepts are allowed; "2" is refused.
        QTest::newRow("unknown type") << type2 << "typ revize" << "2026-03-10 2027-03-10 2024-03-10 2027-03-10";
        tz::acc::AccessoryInspection longResult = regular;
        // 31 characters, one over the limit of 30.
        longResult.result = QString(31, u'v');
        QTest::newRow("result too long") << longResult << "nejvýše 30" << "2026-03-10 2027-03-10 2024-03-10 2027-03-10";
        tz::acc::AccessoryInspection badKey = regular;
        badKey.key = QStringLiteral("../../etc");
        QTest::newRow("key not a UUID") << badKey << "UUID" << "2026-03-10 2027-03-10 2024-03-10 2027-03-10";
    }

    // The accessory call reports a refusal in o.problem instead of throwing. On success it adds
    // exactly one revize row with every field as sent and sets Datum_akt to today. On refusal it
    // adds no row, and the dates must match the row's expectation either way.
    void accessoryEntry()
    {
        QFETCH(tz::acc::AccessoryInspection, in);
        QFETCH(QString, problem);
        EquipmentTestDb t;
        const int before = t.count("select count(*) from revize");
        const tz::acc::AccessoryInspectionOutcome o = tz::acc::recordAccessoryInspection(*t.db, in, kToday);
        if (problem.isEmpty()) {
            QVERIFY2(o.stored(), qPrintable(o.problem));
            QCOMPARE(t.count("select count(*) from revize"), before + 1);
            QCOMPARE(t.count("select count(*) from revize where PORADI=:p and DRUH=:d and DATUM=:dt and TYPREVIZE=:t and "
                             "VYSLEDEK=:v and poznamka1=:n and PROVEDL=:pr and Firma=:f",
                             Params{{"p", in.poradi}, {"d", in.druh}, {"dt", in.datum}, {"t", in.type}, {"v", in.result},
                                    {"n", in.poznamka}, {"pr", in.provedl}, {"f", in.firma}}),
                     1);
            QCOMPARE(t.db->scalar("select Datum_akt from basic where PORADI=1").toDate(), kToday);
        } else {
            QVERIFY2(o.problem.contains(problem), qPrintable(o.problem));
            QCOMPARE(t.count("select count(*) from revize"), before);
        }
        QStringList dates;
        for (const char *f : {"DAT_POSL_1", "DAT_PLAN_1", "DAT_POSL_3", "DAT_PLAN_3"})
            dates << t.db->scalar(QStringLiteral("select %1 from basic where PORADI=1").arg(QLatin1String(f))).toDate().toString(Qt::ISODate);
        QTEST(dates.join(u' '), "dates");
    }

    // A resend with the same key counts as stored and is flagged earlier, without a second row.
    // The same key for accessory 2 is not stored.
    void accessoryKeyStoresOnce()
    {
        EquipmentTestDb t;
        tz::acc::AccessoryInspection in;
        in.poradi = 1;
        in.druh = QStringLiteral("R");
        in.datum = kToday;
        in.result = QStringLiteral("Vyhovuje");
        in.key = kKey;
        QVERIFY(tz::acc::recordAccessoryInspection(*t.db, in, kToday).stored());
        const tz::acc::AccessoryInspectionOutcome again = tz::acc::recordAccessoryInspection(*t.db, in, kToday);
        QVERIFY(again.stored());
        QVERIFY(again.earlier);
        QCOMPARE(t.count("select count(*) from revize where PORADI=1 and DRUH='R' and DATUM=:d", Params{{"d", kToday}}), 1);
        // the key of this inspection for another accessory
        in.poradi = 2;
        QVERIFY(!tz::acc::recordAccessoryInspection(*t.db, in, kToday).stored());
        QCOMPARE(t.count("select count(*) from revize where DATUM=:d", Params{{"d", kToday}}), 1);
    }

    // Only the first three rows are recognised photo types. The others, empty data included, must
    // give an empty type.
    void photoTypes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        QTest::newRow("jpeg") << jpeg() << "jpg";
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "png";
        QTest::newRow("webp") << QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16) << "webp";
        QTest::newRow("riff wave") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) << "";
        QTest::newRow("gif") << QByteArray("GIF89a\1\0\1\0") << "";
        QTest::newRow("html named .jpg") << QByteArray("<html><script>") << "";
        QTest::newRow("truncated jpeg") << QByteArray("\xFF\xD8", 2) << "";
        QTest::newRow("empty") << QByteArray() << "";
    }

    // photoType names the extension from the content alone. photoProblem must be empty exactly
    // when a type was recognised.
    void photoTypes()
    {
        QFETCH(QByteArray, bytes);
        QTEST(photoType(bytes), "type");
        QFETCH(QString, type);
        QCOMPARE(photoProblem(bytes).isEmpty(), !type.isEmpty());
    }

    void photos()
    {
        EquipmentTestDb t;
        InspectionEntry e = revision();
        e.defects = {defect(QString(), 1, true, false), defect("Druhá", 0, false, true)};
        const EnteredInspection r = enterInspection(*t.db, e, kToday);
        // of the inspection, of its second defect
        const int a = addPhoto(*t.db, AttachmentOwner::inspectionOf(1, r.id), "IMG 0001.png", jpeg(), "Celkový pohled", kToday);
        // A path-like name is not kept: the stored name becomes "foto.jpg".
        const int b = addPhoto(*t.db, AttachmentOwner::defectOf(1, r.id, 2), "../../etc/passwd", jpeg(), "Závada 2", kToday);
        QCOMPARE(attachment(*t.db, a).jmeno, QStringLiteral("IMG 0001.jpg"));
        QCOMPARE(attachment(*t.db, b).jmeno, QStringLiteral("foto.jpg"));
        QCOMPARE(attachmentContents(*t.db, b), jpeg());
        // The inspection's list holds both photos, including the one owned by its defect 2.
        QCOMPARE(attachments(*t.db, AttachmentOwner::inspectionOf(1, r.id)).size(), 2);
        const QVector<Attachment> ofDefect = defectAttachments(*t.db, r.id, 2);
        QCOMPARE(ofDefect.size(), 1);
        QCOMPARE(ofDefect.first().id, b);
        QVERIFY(defectAttachments(*t.db, r.id, 1).isEmpty());
        // With two photos attached, Priloha on the inspection row must read 1.
        QCOMPARE(t.count("select Priloha from zz_revize where iD=:id", Params{{"id", r.id}}), 1);

        // refused: too large, not a picture, a defect the inspection does not have, an inspection of another item
        struct Refused { const char *name; AttachmentOwner owner; QByteArray bytes; const char *message; };
        // Each case must throw with its message. The count afterwards shows that none of them
        // stored a row.
        const Refused refused[] = {
            {"too large", AttachmentOwner::inspectionOf(1, r.id), jpeg(int(maxPhotoSize()) + 1), "příliš velká"},
            {"not a picture", AttachmentOwner::inspectionOf(1, r.id), QByteArray("%PDF-1.4"), "není fotografie"},
            {"other defect", AttachmentOwner::defectOf(1, r.id, 3), jpeg(), "nemá závadu"},
            {"other item", AttachmentOwner::inspectionOf(2, r.id), jpeg(), "nepatří"},
        };
        for (const Refused &x : refused) {
            try {
                addPhoto(*t.db, x.owner, "a.jpg", x.bytes, QString(), kToday);
                QFAIL(x.name);
            } catch (const tz::db::Error &err) {
                QVERIFY2(err.userText().contains(QString::fromUtf8(x.message)), qPrintable(x.name + (": " + err.userText())));
            }
        }
        QCOMPARE(t.count("select count(*) from prilohy"), 2);
        // The limit is 10 × 1024 × 1024 = 10485760 bytes.
        QCOMPARE(maxPhotoSize(), qint64(10) * 1024 * 1024);
    }

    // Older data directories get the key table and the defect column by the schema step's part.
    void schemaStepAddsTables()
    {
        // Drops the key table and refreshes the catalogue so hasTable sees the drop. The second
        // completeSubmissionTables call checks that running the step again does not fail.
        EquipmentTestDb t;
        t.db->exec("drop table web_podani");
        t.db->refreshCatalog();
        QVERIFY(!t.db->hasTable("web_podani"));
        tz::db::completeSubmissionTables(*t.db);
        tz::db::completeSubmissionTables(*t.db);
        QVERIFY(t.db->hasTable("web_podani"));
        QVERIFY(t.db->table("prilohy")->column("PC_zavady"));
        QVERIFY(tz::db::isSubmissionKey(kKey));
        // One character too many makes the key invalid.
        QVERIFY(!tz::db::isSubmissionKey(kKey + "0"));
        // The recreated table is empty, so the key finds no submission.
        QVERIFY(!tz::db::findSubmission(*t.db, kKey));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstInspectionEntry)
#include "tst_inspectionentry.moc"
