/*
 * Tests the HTML parser and its DOM-like element API against fixture pages. Covered are lookup by
 * id and tag name, innerHTML and innerText, href resolution against the page address or a base
 * element, choice of character set, repair of malformed markup, and empty documents and null
 * elements. Most tests parse a fixture through ParseFixture, which defaults to the detail page
 * address and "text/html"; each data function gives one row per expected value.
 */
#include "LotwFixtures.h"

#include "lotw/HtmlDocument.h"

#include <QtTest>

namespace {

// Page address of the credit list fixture; its relative detail links resolve to the lotwuser
// folder of this host.
const QUrl CreditListAddress("https://lotw.example.org/lotwuser/"
                             "accountcredits?awg_id=DXCC&ac_acct=1&ac_view=allc&aw_id=DXCC-M");
// Default page address: relative links resolve against it, an empty href gives this URL itself,
// and url() of every document built with it must return it.
const QUrl DetailAddress("https://lotw.example.org/lotwuser/qsodetail?qso=101");

std::shared_ptr<HtmlDocument> ParseFixture(const QString& name, const QUrl& address = DetailAddress,
                                           const QByteArray& contentType = "text/html")
{
    return HtmlDocument::Parse(ReadLotwFixture(name), contentType, address);
}

} // namespace

class TestHtmlDocument : public QObject
{
    Q_OBJECT

private slots:
    void creditListAnchors_data();
    void creditListAnchors();
    void creditListDocument();
    void detailRows_data();
    void detailRows();
    void innerText_data();
    void innerText();
    void workedStationRow_data();
    void workedStationRow();
    void malformed_data();
    void malformed();
    void links_data();
    void links();
    void charsets_data();
    void charsets();
    void tagNamesIgnoreCase();
    void emptyAndNull();
};

void TestHtmlDocument::creditListAnchors_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("innerHtml");
    QTest::addColumn<QString>("href");

    const QString detail = "https://lotw.example.org/lotwuser/qsodetail?qso=";
    // innerHTML is expected with upper-case tag names and double-quoted attributes whatever the
    // source case, and with entities in text kept escaped as &lt; and &gt;.
    QTest::newRow("bold") << 0 << "<B>DL1ABC</B>" << detail + "101";
    QTest::newRow("bold in font, upper case in source")
        << 1 << "<FONT color=\"red\"><B>F5XYZ</B></FONT>" << detail + "102";
    // These rows set anchors with real bold content beside look-alikes: escaped text, STRONG, and
    // an alt attribute whose value holds <b>.
    QTest::newRow("escaped text") << 2 << "plain &lt;b&gt; text" << detail + "103";
    QTest::newRow("strong") << 3 << "<STRONG>strong, not bold</STRONG>" << detail + "104";
    QTest::newRow("attribute holding <b>")
        << 4 << "<IMG src=\"x.png\" alt=\"&lt;b&gt;\">picture" << detail + "105";
}

void TestHtmlDocument::creditListAnchors()
{
    QFETCH(int, index);
    QFETCH(QString, innerHtml);
    QFETCH(QString, href);

    const auto document = ParseFixture("credit-list.html", CreditListAddress);
    const HtmlElementList anchors =
        document->getElementById("creditsTable").getElementsByTagName("A");
    // A lookup from the table counts only its descendants: 5 here, against 6 for the whole
    // document.
    QCOMPARE(anchors.length(), 5); // the anchor after the table is not under it
    const HtmlElement anchor = anchors.item(index);
    QCOMPARE(anchor.tagName(), QString("A"));
    QCOMPARE(anchor.innerHTML(), innerHtml);
    QCOMPARE(anchor.href(), href);
}

void TestHtmlDocument::creditListDocument()
{
    const auto document = ParseFixture("credit-list.html", CreditListAddress);
    const QString body = document->body().innerHTML();
    QVERIFY(body.contains("<TABLE id=\"creditsTable\" class=\"list\">"));
    QVERIFY(body.contains("<P>Credits for <B>N0CALL</B></P>"));
    QCOMPARE(document->body().tagName(), QString("BODY"));
    QCOMPARE(document->getElementById("creditsTable").tagName(), QString("TABLE"));
    // Ids match case-sensitively, and an empty id matches nothing; both give a null element.
    QVERIFY(document->getElementById("creditstable").isNull()); // ids are case-sensitive
    QVERIFY(document->getElementById("").isNull());
    // The lower-case name still finds the upper-case A tags.
    QCOMPARE(document->getElementsByTagName("a").length(), 6);
}

void TestHtmlDocument::detailRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // The count takes in TDs of nested tables. The row around the nested table has 5: its own two
    // plus the three of the inner row.
    QTest::addColumn<int>("cells"); // TD descendants
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");

    // innerText joins a row's cells with tabs, so the cells "Account", ":" and "N0CALL" become
    // "Account\t:\tN0CALL".
    QTest::newRow("before the heading") << 0 << "Account\t:\tN0CALL" << 3 << "Account"
                                        << "N0CALL";
    QTest::newRow("heading across lines") << 1 << "Worked Station" << 1 << ""
                                          << "";
    // A non-breaking space stays U+00A0 instead of turning into an ordinary space.
    QTest::newRow("nbsp cell") << 2 << "Worked\t\u00a0\tDL1ABC" << 3 << "Worked"
                               << "DL1ABC";
    // TH cells are not TDs, so this row has 2 and skips the label and value checks.
    QTest::newRow("TH cell not counted") << 3 << "Band\t:\t20M" << 2 << ""
                                         << "";
    QTest::newRow("value in italics") << 4 << "Mode\t\tCW" << 3 << "Mode"
                                      << "CW";
    QTest::newRow("empty value") << 5 << "QSL Rcvd" << 3 << "QSL Rcvd"
                                 << "";
    // The inner table starts on its own line after the outer cell's tab, and its row keeps its own
    // tab-joined text.
    QTest::newRow("row around a nested table") << 6 << "Inner\t\nDXCC\t=\tGERMANY" << 5 << ""
                                               << "";
    QTest::newRow("nested row") << 7 << "DXCC\t=\tGERMANY" << 3 << "DXCC"
                                << "GERMANY";
    QTest::newRow("second heading") << 8 << "Worked Station" << 1 << ""
                                    << "";
}

void TestHtmlDocument::detailRows()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(int, cells);
    QFETCH(QString, label);
    QFETCH(QString, value);

    const auto document = ParseFixture("detail-page.html");
    const HtmlElement body = document->body();
    QVERIFY(body.innerHTML().contains("Worked Station"));
    const HtmlElementList rows = body.getElementsByTagName("TR");
    // Rows of nested tables count too, in document order, so the inner row is item 7 between its
    // outer row and the second heading.
    QCOMPARE(rows.length(), 9);
    const HtmlElement tr = rows.item(row);
    QCOMPARE(tr.innerText(), text);
    const HtmlElementList tds = tr.getElementsByTagName("TD");
    QCOMPARE(tds.length(), cells);
    // Only three-cell rows follow the label, separator, value layout.
    if (cells == 3) {
        QCOMPARE(tds.item(0).innerText(), label);
        QCOMPARE(tds.item(2).innerText(), value);
    }
}

void TestHtmlDocument::innerText_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");

    // Blocks and <br> start new lines, and a paragraph is set off by a blank line on both sides.
    QTest::newRow("blocks, inline and breaks")
        << "blocks"
        << "first block inline text\nsecond\n\npara\n\nafter\nbreak\nnext";
    // Hidden elements give no text, and nothing is put in their place, so the text around them
    // runs together.
    QTest::newRow("hidden elements") << "hidden"
                                     << "shownend";
    QTest::newRow("preformatted") << "pre"
                                  << "  keep   this\n  spacing";
    QTest::newRow("non-breaking spaces kept") << "nbsp"
                                              << "a\u00a0\u00a0b";
    // Cells are joined by tabs and rows by newlines, across the header, body and footer sections
    // in that order.
    QTest::newRow("table sections") << "cells"
                                    << "H1\tH2\na\tb\nf";
    QTest::newRow("list items") << "lists"
                                << "one\ntwo\ntail";
    // A table inside running text starts and ends on its own line.
    QTest::newRow("table inside text") << "nested"
                                       << "cell\ninner\nafter";
}

void TestHtmlDocument::innerText()
{
    QFETCH(QString, id);
    QFETCH(QString, text);
    const auto document = ParseFixture("innertext.html");
    QCOMPARE(document->getElementById(id).innerText(), text);
}

void TestHtmlDocument::workedStationRow_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("text");

    // Each snippet is wrapped in a table followed by a "next" row, so item(0) is the row under
    // test.
    QTest::newRow("one cell") << QByteArray("<tr><td>Worked Station</td></tr>") << "Worked Station";
    // Runs of whitespace, newlines included, collapse to one space, and space at the ends of the
    // cell is dropped.
    QTest::newRow("header cell, spread out")
        << QByteArray("<tr>\n <th colspan=3>\n  Worked\n  <b>Station</b>\n </th>\n</tr>")
        << "Worked Station";
    QTest::newRow("empty cells around")
        << QByteArray("<tr><td></td><td>Worked Station</td><td></td></tr>") << "Worked Station";
    QTest::newRow("in a block") << QByteArray("<tr><td><div><p>Worked Station</p></div></td></tr>")
                                << "Worked Station";
    // Comments give no text; the space after the comment is kept.
    QTest::newRow("comment inside")
        << QByteArray("<tr><td>Worked<!-- x --> Station</td></tr>") << "Worked Station";
    QTest::newRow("non-breaking space")
        << QByteArray("<tr><td>Worked&nbsp;Station</td></tr>") << "Worked\u00a0Station";
    QTest::newRow("line break") << QByteArray("<tr><td>Worked<br>Station</td></tr>")
                                << "Worked\nStation";
    QTest::newRow("two cells") << QByteArray("<tr><td>Worked</td><td>Station</td></tr>")
                               << "Worked\tStation";
}

void TestHtmlDocument::workedStationRow()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, text);
    const auto document =
        HtmlDocument::Parse("<table>" + row + "<tr><td>next</td></tr></table>", {}, DetailAddress);
    QCOMPARE(document->body().getElementsByTagName("tr").item(0).innerText(), text);
}

void TestHtmlDocument::malformed_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("innerHtml");
    QTest::addColumn<QString>("text");

    // Unclosed cells and rows are closed and a TBODY is added, so innerHTML shows end tags the
    // source lacks.
    QTest::newRow("unclosed cells and rows")
        << "outer"
        << "\n<TBODY><TR><TD>one</TD><TD>two</TD><TD>three\n</TD></TR><TR><TD><B>bold</B></TD>"
           "<TD>plain</TD><TD>x\n</TD></TR></TBODY>"
        << "one\ttwo\tthree\nbold\tplain\tx";
    // A P start tag closes the open P, so "first" holds only its own text.
    QTest::newRow("paragraph closes paragraph") << "first"
                                                << "para"
                                                << "para";
    QTest::newRow("misnested formatting") << "misnested"
                                          << "<B>b<I>bi</I></B><I>i</I>"
                                          << "bbii";
    // Text inside the table but outside any cell is moved out in front of the table, as the check
    // after the comparisons confirms.
    QTest::newRow("text moved out of the table") << "foster"
                                                 << "<TBODY><TR><TD>cell</TD></TR></TBODY>"
                                                 << "cell";
    // An A start tag closes the open A.
    QTest::newRow("anchor closes anchor") << "a1"
                                          << "one"
                                          << "one";
    QTest::newRow("list items close") << "list"
                                      << "<LI>a</LI><LI>b</LI>"
                                      << "a\nb";
    // Elements still open at the end of input are closed; the trailing newline stays in innerHTML
    // but is trimmed from innerText.
    QTest::newRow("closed at the end") << "unclosed"
                                       << "<SPAN>never closed\n</SPAN>"
                                       << "never closed";
}

void TestHtmlDocument::malformed()
{
    QFETCH(QString, id);
    QFETCH(QString, innerHtml);
    QFETCH(QString, text);

    const auto document = ParseFixture("malformed.html");
    const HtmlElement element = document->getElementById(id);
    QVERIFY(!element.isNull());
    QCOMPARE(element.innerHTML(), innerHtml);
    QCOMPARE(element.innerText(), text);
    // The stray text of the table lands in front of it, in the body.
    QVERIFY(document->body().innerHTML().contains("\nstray<TABLE id=\"foster\">"));
}

void TestHtmlDocument::links_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("href");

    const QString page = "links.html";
    // References resolve by URL rules against DetailAddress: ../ leaves lotwuser, a network path
    // takes the page's https scheme, spaces become %20, an empty href gives the page itself, and a
    // missing href gives an empty string.
    QTest::newRow("relative") << page << "relative"
                              << "https://lotw.example.org/lotwuser/qsodetail?qso=1";
    QTest::newRow("from the root") << page << "root"
                                   << "https://lotw.example.org/lotwuser/qsodetail?qso=2";
    QTest::newRow("parent folder") << page << "up"
                                   << "https://lotw.example.org/other/page";
    QTest::newRow("query only") << page << "query"
                                << "https://lotw.example.org/lotwuser/qsodetail?qso=3";
    QTest::newRow("fragment only") << page << "fragment"
                                   << "https://lotw.example.org/lotwuser/qsodetail?qso=101#top";
    QTest::newRow("network path") << page << "network"
                                  << "https://cdn.example.com/p";
    QTest::newRow("absolute") << page << "absolute"
                              << "http://plain.example.com/a";
    QTest::newRow("spaces") << page << "spaces"
                            << "https://lotw.example.org/lotwuser/detail%20page?call=DL1%20ABC";
    QTest::newRow("empty") << page << "empty"
                           << "https://lotw.example.org/lotwuser/qsodetail?qso=101";
    QTest::newRow("no href") << page << "none"
                             << "";

    // With a base element the same references resolve against the base instead; absolute ones stay
    // as written.
    const QString base = "links-base.html";
    QTest::newRow("base: relative") << base << "relative"
                                    << "https://mirror.example.net/lotw/qsodetail?qso=1";
    QTest::newRow("base: from the root") << base << "root"
                                         << "https://mirror.example.net/lotwuser/qsodetail?qso=2";
    QTest::newRow("base: parent folder") << base << "up"
                                         << "https://mirror.example.net/other/page";
    QTest::newRow("base: absolute") << base << "absolute"
                                    << "http://plain.example.com/a";

    // A relative base is itself resolved against the page address first, and links then resolve
    // against the result.
    const QString relativeBase = "links-relative-base.html";
    QTest::newRow("relative base") << relativeBase << "relative"
                                   << "https://lotw.example.org/archive/qsodetail?qso=1";
    QTest::newRow("relative base: from the root")
        << relativeBase << "root"
        << "https://lotw.example.org/lotwuser/qsodetail?qso=2";
}

void TestHtmlDocument::links()
{
    QFETCH(QString, fixture);
    QFETCH(QString, id);
    QFETCH(QString, href);
    const auto document = ParseFixture(fixture);
    const HtmlElement anchor = document->getElementById(id);
    QVERIFY(!anchor.isNull());
    QCOMPARE(anchor.href(), href);
}

void TestHtmlDocument::charsets_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");

    const QString cafe = "caf\u00e9";
    // With no charset anywhere, bytes are read as Windows-1252, so the euro and œ bytes give
    // U+20AC and U+0153; an ISO-8859-1 label is read the same way.
    QTest::newRow("no charset: Windows-1252")
        << "charset-none.html" << QByteArray("text/html") << cafe + " \u20ac \u0153";
    QTest::newRow("header UTF-8") << "charset-meta-utf8.html"
                                  << QByteArray("text/html; charset=UTF-8") << cafe + " \u20ac";
    QTest::newRow("meta UTF-8") << "charset-meta-utf8.html" << QByteArray("text/html")
                                << cafe + " \u20ac";
    // The header charset beats the meta: the UTF-8 bytes of é and € read as Windows-1252 give "Ã©"
    // and "â‚¬".
    QTest::newRow("header beats meta")
        << "charset-meta-utf8.html" << QByteArray("text/html; charset=windows-1252")
        << "caf\u00c3\u00a9 \u00e2\u201a\u00ac";
    // Quotes around the charset are removed; the Windows-1252 bytes are not valid UTF-8, so each
    // becomes U+FFFD.
    QTest::newRow("quoted header charset")
        << "charset-none.html" << QByteArray("text/html;charset=\"utf-8\"")
        << "caf\ufffd \ufffd \ufffd";
    // An unknown label in the header is ignored and the meta decides instead.
    QTest::newRow("unknown header charset falls back to meta")
        << "charset-meta-utf8.html" << QByteArray("text/html; charset=no-such-code")
        << cafe + " \u20ac";
    QTest::newRow("Latin-1 label read as Windows-1252")
        << "charset-none.html" << QByteArray("text/html; charset=ISO-8859-1")
        << cafe + " \u20ac \u0153";
    // A meta inside a comment is skipped, and an http-equiv content charset is honoured.
    QTest::newRow("http-equiv ISO-8859-2 after a commented-out meta")
        << "charset-meta-http-equiv.html" << QByteArray() << "\u0105\u0107";
    // A byte order mark overrides even an explicit header charset.
    QTest::newRow("byte order mark beats everything")
        << "charset-bom.html" << QByteArray("text/html; charset=windows-1252") << cafe;
    QTest::newRow("meta beyond the first look") << "charset-late-meta.html" << QByteArray() << cafe;
}

void TestHtmlDocument::charsets()
{
    QFETCH(QString, fixture);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    const auto document = ParseFixture(fixture, DetailAddress, contentType);
    QCOMPARE(document->getElementById("t").innerText(), text);
}

void TestHtmlDocument::tagNamesIgnoreCase()
{
    const auto document = ParseFixture("detail-page.html");
    const HtmlElement body = document->body();
    // Tag names match in any case.
    for (const char* name : {"tr", "TR", "Tr"})
        QCOMPARE(body.getElementsByTagName(name).length(), 9);
    QCOMPARE(body.getElementsByTagName("th").length(), 1);
    // "*" lists every element in document order; item() at length() or at -1 gives a null element.
    const HtmlElementList all = body.getElementsByTagName("*");
    QCOMPARE(all.item(0).tagName(), QString("H3")); // document order
    QCOMPARE(all.item(1).tagName(), QString("TABLE"));
    QCOMPARE(all.item(2).tagName(), QString("TBODY"));
    QVERIFY(all.item(all.length()).isNull());
    QVERIFY(all.item(-1).isNull());
    // The head is not part of the body, but of the document.
    QCOMPARE(body.getElementsByTagName("script").length(), 0);
    QCOMPARE(document->getElementsByTagName("SCRIPT").length(), 1);
    QVERIFY(!body.innerText().contains("var heading"));
    // The H3 heading gives its own first line before the rows.
    QVERIFY(body.innerText().startsWith("QSO Detail\nAccount\t:\tN0CALL\nWorked Station\n"));
}

void TestHtmlDocument::emptyAndNull()
{
    // An empty document, empty bytes and garbage with a non-HTML type each still give a BODY
    // element and keep the given address.
    for (const auto& document :
         {HtmlDocument::Empty(DetailAddress), HtmlDocument::Parse({}, {}, DetailAddress),
          HtmlDocument::Parse("\x00\xff\xfe garbage <<<>>", "text/plain", DetailAddress)}) {
        QCOMPARE(document->body().tagName(), QString("BODY"));
        QVERIFY(!document->body().innerHTML().contains("creditsTable"));
        QCOMPARE(document->url(), DetailAddress);
    }
    QCOMPARE(HtmlDocument::Empty()->body().innerText(), QString());
    // A default-built element is null and each accessor returns empty; calls chained on a null
    // result stay null instead of failing.
    const HtmlElement null;
    QVERIFY(null.isNull());
    QCOMPARE(null.innerText(), QString());
    QCOMPARE(null.innerHTML(), QString());
    QCOMPARE(null.href(), QString());
    QCOMPARE(null.tagName(), QString());
    QCOMPARE(null.getElementsByTagName("TD").length(), 0);
    QVERIFY(HtmlDocument::Empty()
                ->getElementById("creditsTable")
                .getElementsByTagName("A")
                .item(0)
                .isNull());
}

QTEST_APPLESS_MAIN(TestHtmlDocument)
#include "tst_htmldocument.moc"
