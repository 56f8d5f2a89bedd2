// The look at a page's shape before it is parsed, with the hostile pages found by fuzzing:
// a page nested deeper than the parser may build is refused before it is parsed, however the
// nesting is hidden (table tags outside a table, bogus end tags, end tags a block stops,
// formatting elements opened again), and a flat page of the same tags is read. How long such
// pages take to read is measured by bench-html-page, not here.
#include "lotw/HtmlDocument.h"
#include "lotw/HtmlElementList.h"
#include "lotw/PageShapeScan.h"

#include <QtTest>

#include <stdexcept>

namespace {

const QUrl DetailAddress("https://lotw.example.org/lotwuser/qsodetail?qso=101");
const QString TooDeep = QStringLiteral("the page is nested more than 500 levels deep");

// The reason the page is refused for, or an empty text when it is read.
QString Refusal(const QByteArray& page)
{
    try {
        const auto document = HtmlDocument::Parse(page, "text/html", DetailAddress);
        const HtmlElement body = document->body();
        (void)body.innerText();
        (void)body.innerHTML();
        return {};
    } catch (const std::runtime_error& error) {
        return QString::fromUtf8(error.what());
    }
}

} // namespace

class TestPageShape : public QObject
{
    Q_OBJECT

private slots:
    void hostilePages_data();
    void hostilePages();
    void countsAtLeastTheTree_data();
    void countsAtLeastTheTree();
    void shortTextsAndCounts();
};

void TestPageShape::hostilePages_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("reason");

    const QString svg =
        QStringLiteral("the page holds a <svg> element, which a page of LoTW does not");
    QTest::newRow("cells outside a table")
        << QByteArray("\x80") << QByteArray("<td><div>") << 600 << TooDeep;
    QTest::newRow("rows outside a table")
        << QByteArray() << QByteArray("<tr><div>") << 600 << TooDeep;
    QTest::newRow("bogus end tag") << QByteArray() << QByteArray("</<tr><div>") << 600 << TooDeep;
    QTest::newRow("end tag stopped by a block")
        << QByteArray() << QByteArray("<span><div></span>") << 600 << TooDeep;
    QTest::newRow("quote inside an attribute name")
        << QByteArray() << QByteArray("<div a\"b><div>") << 300 << TooDeep;
    QTest::newRow("empty comment") << QByteArray() << QByteArray("<!--><div>") << 600 << TooDeep;
    QTest::newRow("formatting opened again")
        << QByteArray() << QByteArray("<p><b id=x></p>t") << 600 << TooDeep;
    QTest::newRow("end of body does not close")
        << QByteArray() << QByteArray("<div></body></html>") << 600 << TooDeep;
    QTest::newRow("svg") << QByteArray("<p>") << QByteArray("<svg><p>") << 1 << svg;
    QTest::newRow("closed cells outside a table")
        << QByteArray("\x80") << QByteArray("<td><div>x</div><tr>") << 20000 << QString();
    QTest::newRow("closed spans") << QByteArray() << QByteArray("<span><div></div></span>") << 20000
                                  << QString();
    QTest::newRow("rows of a table")
        << QByteArray("<table>") << QByteArray("<tr><td>a<td>=<td><b>b</b>") << 20000 << QString();
    QTest::newRow("tags inside a select are dropped")
        << QByteArray("<select>") << QByteArray("<div><span></div>") << 2000 << QString();
    QTest::newRow("select closed by a cell")
        << QByteArray("<table><tr>") << QByteArray("<td><select><option>a<td><div>") << 20000
        << QString();
    QTest::newRow("script escapes")
        << QByteArray() << QByteArray("<script><!--<script></script><div></script>") << 2000
        << QString();
}

void TestPageShape::hostilePages()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, unit);
    QFETCH(int, times);
    QFETCH(QString, reason);
    QCOMPARE(Refusal(head + unit.repeated(times)), reason);
}

// Small pages whose tree gumbo builds is compared with the count: the check may count more
// levels and nodes, never fewer (fuzz-html-shape does the same for any input).
void TestPageShape::countsAtLeastTheTree_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("levels"); // the tree's: the document, html, body and what is in it
    QTest::addColumn<int>("nodes");  // the tree's: html, head, body and what is in it

    QTest::newRow("text") << QByteArray("x") << 3 << 4;
    QTest::newRow("cell in a table") << QByteArray("<table><td>x") << 7 << 8;
    QTest::newRow("stray cell") << QByteArray("<td><div>x") << 4 << 5;
    QTest::newRow("column") << QByteArray("<table><col>") << 5 << 6;
    QTest::newRow("misnested formatting") << QByteArray("<b><div><i>x</b>y</i>") << 6 << 10;
    QTest::newRow("options") << QByteArray("<select><option>a<optgroup><option>b<b>c") << 6 << 9;
    QTest::newRow("paragraph reopens bold") << QByteArray("<p><b>x</p>y") << 5 << 8;
    // The bold element between the anchors is made anew when the second anchor closes the
    // first (found by fuzz-html-shape).
    QTest::newRow("anchor in an anchor") << QByteArray("<a><b><p><a>") << 5 << 9;
    // Of the formatting elements between a misnested one and the block, the three nearest the
    // block are made anew; the italic below them stays where it was, inside the bold, and is
    // no longer one the parser opens again or closes by its end tag; what is adopted into it
    // later lies that much deeper (found by fuzz-html-shape).
    QTest::newRow("formatting kept in place")
        << QByteArray("<b><i><u><s><em><div>x</b>y</i>z</u>") << 10 << 18;
    // The parser forgets the formatting opened in the last scope it began (an applet, a
    // marquee, a cell) only when that scope's end closes it; a scope popped otherwise stays
    // on its list, and what was opened before it is opened again (found by generated pages).
    QTest::newRow("applet closed with a marquee in it")
        << QByteArray("<applet><b><marquee></applet>t") << 5 << 8;
    QTest::newRow("applets closed twice")
        << QByteArray("</applet><applet><s><marquee>o></applet><applet><s><marquee>o>") << 7 << 12;
    QTest::newRow("marquee put before a table")
        << QByteArray("<table><marquee><font></table><") << 4 << 8;
    QTest::newRow("applet put before a row") << QByteArray("<table><applet><tt><tr>>") << 5 << 10;
    // A scope popped that way also stops the parser's search for an open anchor: a new
    // anchor goes inside the old one, a level deeper each time (found by generated pages).
    QTest::newRow("anchors behind applets popped")
        << QByteArray("<applet><<marquee>>o</applet><a>><t>>").repeated(4) << 11 << 35;
    // A column or its group in a select inside a table is dropped, it does not close the
    // select; the table after it does, and goes inside the cell or caption (found by
    // generated pages).
    QTest::newRow("column in a select in a cell")
        << QByteArray("<td><select><col><table>").repeated(4) << 11 << 15;
    QTest::newRow("column in a select in a caption")
        << QByteArray("<col><table><caption><select>").repeated(4) << 11 << 15;
    // The row and row group the parser adds around a cell are closed by their end tags like
    // any other; the formatting put before the table after them is opened again there each
    // time (found by generated pages).
    QTest::newRow("end of a row the parser added")
        << QByteArray("<table><th></tr><u>").repeated(3) << 6 << 21;
    QTest::newRow("end of a row group the parser added")
        << QByteArray("<table><i><td></tbody><x>").repeated(3) << 6 << 30;
    // White space the parser keeps where it stands (after the head, in a column group) and
    // the text after it, which it puts elsewhere, are two nodes (found by generated pages).
    QTest::newRow("white space after the head") << QByteArray("<head></head> x") << 3 << 5;
    QTest::newRow("white space in a column group")
        << QByteArray("<table><colgroup> x") << 5 << 7;
    // Formatting elements closed at different times are opened again in the order they were
    // opened: the anchor around the emphasis, so that the next anchor makes the emphasis anew
    // (found by generated pages).
    QTest::newRow("reopened in the order opened")
        << QByteArray("<button><a><p><em><pre>").repeated(2) << 7 << 17;
    // The end of a form takes it off the stack; what is open inside it stays inside it, but
    // for the paragraphs, items and options, which end with it; among a table's parts a form
    // is left empty and closes no paragraph (found by generated pages).
    QTest::newRow("form closed around formatting") << QByteArray("<form><s></form><r>/") << 6 << 7;
    QTest::newRow("form closed around a paragraph")
        << QByteArray("<center><form><p></form><option>").repeated(4) << 11 << 19;
    QTest::newRow("form closed around a term")
        << QByteArray("<form><font><dt></form><dd>").repeated(4) << 10 << 22;
    QTest::newRow("form among a table's parts") << QByteArray("<table><p><form><big><li>>") << 5 << 10;
}

void TestPageShape::countsAtLeastTheTree()
{
    QFETCH(QByteArray, page);
    QFETCH(int, levels);
    QFETCH(int, nodes);
    const PageShapeScan::Shape shape =
        PageShapeScan::Measure(page.constData(), size_t(page.size()));
    QVERIFY(shape.refused.isEmpty());
    QVERIFY2(shape.depth >= levels, qPrintable(QString::number(shape.depth)));
    QVERIFY2(shape.nodes >= std::size_t(nodes), qPrintable(QString::number(shape.nodes)));
    QVERIFY2(shape.depth <= levels + 2, qPrintable(QString::number(shape.depth)));
    QVERIFY2(shape.nodes <= std::size_t(nodes) + 2, qPrintable(QString::number(shape.nodes)));
}

void TestPageShape::shortTextsAndCounts()
{
    const auto document = HtmlDocument::Parse(
        "<table><tr><td>Worked <b>Station</b></td></tr>"
        "<tr><td>a</td><td>b</td><td>c<table><tr><td>d</td></tr></table></td></tr></table>",
        "text/html", DetailAddress);
    const HtmlElementList rows = document->body().getElementsByTagName("TR");
    QCOMPARE(rows.item(0).innerTextOfAtMost(14), QString("Worked Station"));
    QCOMPARE(rows.item(0).innerTextOfAtMost(13), QString("Worked Station"));
    QVERIFY(rows.item(0).innerTextOfAtMost(12).isNull());
    QCOMPARE(rows.item(1).innerTextOfAtMost(100), rows.item(1).innerText());
    QCOMPARE(rows.item(1).countElementsByTagName("td", 3), 4);
    QCOMPARE(rows.item(1).countElementsByTagName("TD", 10), 4);
    QCOMPARE(rows.item(2).countElementsByTagName("td", 3), 1);
    QCOMPARE(HtmlElement().countElementsByTagName("td", 3), 0);
}

QTEST_APPLESS_MAIN(TestPageShape)
#include "tst_pageshape.moc"
