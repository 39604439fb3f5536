/*
 * Checks the XML reader through its public calls: text goes in, and the element lists, raw inner
 * markup or error that come out are compared with literals. Most tests parse through a helper that
 * records a failure if the document is not well formed, then look elements up by name and read the
 * source text between their tags. The last tests call the parser directly, because there a failed
 * parse or a huge input is the point.
 */
#include "engine/reflect/Xml.h"

#include <gtest/gtest.h>

namespace
{

using engine::XmlDocument;

std::unique_ptr<XmlDocument> parseOk(std::string text)
{
    auto document = XmlDocument::parse(std::move(text));
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void. After
    // a failure the caller still gets the document and carries on with it.
    EXPECT_TRUE(document->ok()) << document->error();
    return document;
}

std::string childMarkup(const engine::XmlElement& element, std::string_view child)
{
    // The fallback cannot be mistaken for real content: an unclosed tag would never pass as the
    // inside of a well-formed element, whereas an empty string could.
    auto found = element.firstChild(child);
    return found ? found->innerMarkup() : "<missing>";
}

TEST(Xml, ItemsAtAnyDepthInDocumentOrder)
{
    // The id attribute 99 must not be taken for the id child, and the Item nested in number 3 must
    // come after its parent, giving 1, 2, 3, 4.
    auto document = parseOk(R"(<list>
  <Item id="99"><id>1</id><name>hat</name></Item>
  <shelf><Item><id>2</id><name>scarf</name></Item></shelf>
  <Item><id>3</id><name>boot</name><Item><id>4</id></Item></Item>
</list>)");
    auto items = document->elementsByName("Item");
    ASSERT_EQ(items.size(), 4u);
    std::vector<std::string> ids;
    for (const auto& item : items)
        ids.push_back(childMarkup(item, "id"));
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(items[0].name(), "Item");
    EXPECT_TRUE(document->elementsByName("item").empty()) << "names are case-sensitive";
    EXPECT_TRUE(document->elementsByName("missing").empty());
}

TEST(Xml, FirstChildIsTheFirstDirectChildElementOfThatName)
{
    // Two decoys stand before the right answer: a name one level too deep and one inside a
    // comment.
    auto document = parseOk("<Item><wrap><name>deep</name></wrap><!--<name>c</name>-->"
                            "<name>first</name><name>second</name></Item>");
    auto item = document->elementsByName("Item").at(0);
    EXPECT_EQ(childMarkup(item, "name"), "first");
    EXPECT_FALSE(item.firstChild("id").has_value());
}

TEST(Xml, InnerMarkupIsTheSourceTextBetweenTheTags)
{
    struct Case
    {
        const char* content;
        const char* why;
    };
    const Case cases[] = {
        {" 7 ", "spaces around a number are kept"},
        {"  red hat ", "spaces around a name are kept"},
        {"a &amp; b &lt;&#65;", "entities stay escaped"},
        {"x<!-- note -->y", "comments are part of the markup"},
        {"<![CDATA[<b>&amp;</b>]]>", "CDATA keeps its markers"},
        {"\n\t line\r\n two \n", "white space and line ends as written"},
        {"<b x='>' y=\"&quot;\">in<c/></b> tail", "child elements with a '>' in an attribute"},
        {"<?pi data?>", "processing instructions are kept"},
        {"", "empty content"},
    };
    for (const Case& c : cases)
    {
        auto document = parseOk(std::string("<root><v a=\"1\">") + c.content + "</v></root>");
        EXPECT_EQ(document->elementsByName("v").at(0).innerMarkup(), c.content) << c.why;
    }
    // Self-closing elements have no end tag, so their markup is empty. The quoted slash in w must
    // not be read as the end of the tag.
    auto empty = parseOk("<root><v/><w a='/'  /></root>");
    EXPECT_EQ(empty->elementsByName("v").at(0).innerMarkup(), "");
    EXPECT_EQ(empty->elementsByName("w").at(0).innerMarkup(), "");
}

TEST(Xml, InnerMarkupOfNestedSameNamedElementsAndTheRoot)
{
    // The comment inside the DOCTYPE holds both "]" and ">", so stopping at the first of either
    // would end the declaration early. The end tag with a space must still close the inner
    // element.
    const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ELEMENT r ANY><!-- ] > -->]>\n"
                             "<r><a>1<a>2</a >3</a><a>4</a></r>\n";
    auto document = parseOk(text);
    auto as = document->elementsByName("a");
    ASSERT_EQ(as.size(), 3u);
    EXPECT_EQ(as[0].innerMarkup(), "1<a>2</a >3");
    EXPECT_EQ(as[1].innerMarkup(), "2");
    EXPECT_EQ(as[2].innerMarkup(), "4");
    EXPECT_EQ(document->elementsByName("r").at(0).innerMarkup(), "<a>1<a>2</a >3</a><a>4</a>");
}

TEST(Xml, ByteOrderMarkIsAccepted)
{
    // The three mark bytes must not count as text before the root, which is an error in the
    // malformed cases.
    auto document = parseOk("\xEF\xBB\xBF<r><v>x</v></r>");
    EXPECT_EQ(document->elementsByName("v").at(0).innerMarkup(), "x");
}

TEST(Xml, MalformedDocumentsReportAByteOffset)
{
    struct Case
    {
        const char* text;
        long offset;
    };
    // Offsets count from zero. In the first case the end tag opens at byte 6 and the error points
    // at its name, two bytes on.
    const Case cases[] = {
        {"<a><b></a>", 8}, // mismatched end tag
        {"<a>", 2},        // unclosed: reported at the last character
        {"", 0},           // no element at all
        {"<a/><b/>", 4},   // a second root
        {"hello<a/>", 0},  // text before the root
        {"<a/>junk", 4},   // text after the root
        {"<a x=1/>", 5},   // unquoted attribute
    };
    for (const Case& c : cases)
    {
        auto document = XmlDocument::parse(c.text);
        EXPECT_FALSE(document->ok()) << c.text;
        EXPECT_EQ(document->errorOffset(), c.offset) << c.text << ": " << document->error();
        EXPECT_NE(document->error().find("byte " + std::to_string(document->errorOffset())),
                  std::string::npos)
            << document->error();
        // Holds even where a complete element came before the error, as in "<a/>junk": a failed
        // parse yields no partial results.
        EXPECT_TRUE(document->elementsByName("a").empty());
    }
}

TEST(Xml, MillionLevelsDeepNeedNoStack)
{
    constexpr int depth = 1'000'000;
    std::string text;
    // Each level takes 7 bytes, 3 to open and 4 to close; the spare 16 cover the 14 of the
    // innermost Item.
    text.reserve(depth * 7 + 16);
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += "<Item>x</Item>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";

    auto document = XmlDocument::parse(text);
    ASSERT_TRUE(document->ok()) << document->error();
    auto items = document->elementsByName("Item");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].innerMarkup(), "x");
    EXPECT_EQ(document->elementsByName("a").size(), static_cast<size_t>(depth));

    // Cuts the last end tag, leaving only the outermost element open. The error must then lie
    // beyond the 3,000,000 bytes of start tags.
    text.resize(text.size() - 4);
    auto truncated = XmlDocument::parse(text);
    EXPECT_FALSE(truncated->ok());
    EXPECT_GT(truncated->errorOffset(), depth * 3);
}

} // namespace
