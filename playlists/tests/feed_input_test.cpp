// Feed documents as they arrive: in the encodings publishers declare or mark, chosen by their
// root element alone, and broken or hostile ones, which end with an error and the entries read
// before the fault, never a crash or memory out of bounds.
#include "feed_test_support.h"

namespace {

using namespace feedtest;

constexpr char kUtf8Feed[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Caf\xC3\xA9 "
    "\xD0\xA0\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE \xF0\x9F\x8E\xB5</title><item><title>\xC3\x89t\xC3\xA9</title>"
    "<enclosure url=\"http://x.example/a.mp3\" type=\"audio/mpeg\"/></item></channel></rss>";
constexpr char16_t kUtf8Title[] = u"Café Радио \U0001F3B5";

std::string Utf16(const std::u16string& text, bool bigEndian, bool mark) {
  std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (char16_t c : text) {
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

std::u16string Wide(const std::string& utf8) {
  std::u16string text;
  EXPECT_TRUE(DecodeFeedDocument(utf8, -2, text));
  return text;
}

TEST(FeedEncodings, EachDocumentIsReadInItsOwnEncoding) {
  std::u16string utf16Text = Wide(kUtf8Feed);
  utf16Text.replace(utf16Text.find(u"UTF-8"), 5, u"UTF-16");
  const struct {
    const char* name;
    std::string bytes;
    int fallback;  // the reader's code page, which none of these needs
    std::u16string title;
    std::u16string itemTitle;
  } cases[] = {
      {"UTF-8 without a mark", kUtf8Feed, -1, kUtf8Title, u"Été"},
      {"UTF-8 with a mark", std::string("\xEF\xBB\xBF") + kUtf8Feed, 1251, kUtf8Title, u"Été"},
      {"UTF-16 little-endian with a mark", Utf16(utf16Text, false, true), -1, kUtf8Title, u"Été"},
      {"UTF-16 big-endian with a mark", Utf16(utf16Text, true, true), -1, kUtf8Title, u"Été"},
      {"UTF-16 without a mark", Utf16(utf16Text, false, false), -1, kUtf8Title, u"Été"},
      {"ISO-8859-1 declared", CorpusBytes("latin1.rss"), -2, u"Café Crème", u"Noël à la plage"},
      {"windows-1251 declared", CorpusBytes("cp1251.rss"), -1, u"Радио", u"Новости"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed parsed = ParseBytes(c.bytes, u"http://x.example/feed", c.fallback);
    ASSERT_TRUE(parsed.parser);
    EXPECT_EQ(parsed.result, 1) << Shown(parsed.parser->GetError());
    EXPECT_EQ(parsed.parser->GetTitle(), c.title);
    ASSERT_EQ(parsed.parser->GetItemCount(), 1);
    EXPECT_EQ(parsed.parser->GetItem(0)->title, c.itemTitle);
  }
}

TEST(FeedEncodings, AnUndeclaredDocumentThatIsNotUtf8FallsBackToTheReadersCodePage) {
  std::u16string text;
  ASSERT_TRUE(DecodeFeedDocument("<rss><channel><title>\xC0\xE1</title></channel></rss>", 1251, text));
  EXPECT_NE(text.find(u"Аб"), std::u16string::npos);
  ASSERT_TRUE(DecodeFeedDocument("<rss><channel><title>\xE9</title></channel></rss>", -1, text));
  EXPECT_NE(text.find(u"é"), std::u16string::npos);
}

TEST(FeedChoice, TheRootElementChoosesTheParser) {
  const struct {
    const char16_t* text;
    bool found;
  } cases[] = {
      // "<rss" in an outline's URL and a comment must not make an OPML outline an RSS feed.
      {u"<?xml version='1.0'?><!-- <rss> --><opml><body><outline text='a' type='audio' url='http://x/?q=&lt;rss'/>"
       u"</body></opml>",
       true},
      {u"\uFEFF  <!DOCTYPE rss PUBLIC \"-//x//DTD RSS 0.91//EN\" \"http://x/rss.dtd\"><rss><channel/></rss>", true},
      {u"<!DOCTYPE x [<!ENTITY e \"<rss>\">]><html><rss/></html>", false},
      {u"<html><body><opml/></body></html>", false},
      {u"<Asx version='3'><Entry><Ref href='http://x/a.mp3'/></Entry></Asx>", true},
      {u"<RSS/>", false},
      {u"plain text <rss>", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Shown(c.text));
    std::unique_ptr<CFeedParser> parser(CreateFeedParser(c.text));
    EXPECT_EQ(parser != nullptr, c.found);
  }
  Parsed outline = Parse(cases[0].text, u"\\x.opml");
  ASSERT_TRUE(outline.parser);
  EXPECT_EQ(Listing(*outline.parser), "title \nhttp://x/?q=<rss | a |  | -2 | 0\n");
}

TEST(FeedBadInput, AnUnterminatedDocumentKeepsTheEntriesBeforeTheFault) {
  const std::u16string text =
      u"<rss><channel><item><title>one</title><link>http://x/1</link></item>"
      u"<item><title>two</title><link>http://x/2</link></item><item><title>thr";
  Parsed parsed = Parse(text, u"http://x/feed");
  ASSERT_TRUE(parsed.parser);
  EXPECT_EQ(parsed.result, 0);
  EXPECT_NE(parsed.parser->GetError().find(u"line 1"), std::u16string::npos) << Shown(parsed.parser->GetError());
  ASSERT_GE(parsed.parser->GetItemCount(), 2);
  EXPECT_EQ(parsed.parser->GetItem(1)->url, u"http://x/2");
}

TEST(FeedBadInput, TenMegabytesOfNestedElementsEndWithAnError) {
  std::u16string text = u"<rss><channel><item><title>kept</title><link>http://x/k</link></item><item><description>";
  const size_t levels = 10u << 20 >> 3;
  text.reserve(text.size() + levels * 3);
  for (size_t i = 0; i < levels; ++i) text += u"<a>";
  Parsed parsed = Parse(text, u"http://x/feed");
  ASSERT_TRUE(parsed.parser);
  EXPECT_EQ(parsed.result, 0);
  ASSERT_GE(parsed.parser->GetItemCount(), 1);
  EXPECT_EQ(parsed.parser->GetItem(0)->url, u"http://x/k");
}

// The shape of a hostile directory: outlines opened one inside the other and never closed. The
// parser keeps at most 256 open elements and stops there with an error; what came before stays.
TEST(FeedBadInput, OutlinesNestedPastTheBoundEndWithAnErrorAndKeepWhatCameBefore) {
  std::u16string text = u"<opml><body><outline text=\"kept\" type=\"audio\" url=\"http://x/k.mp3\"/>\n";
  for (int i = 0; i < 121209; ++i) text += u"<outline text=\"level\">";
  Parsed parsed = Parse(text, u"http://x/deep.opml");
  ASSERT_TRUE(parsed.parser);
  EXPECT_EQ(parsed.result, 0);
  EXPECT_NE(parsed.parser->GetError().find(u"line 2: elements nested deeper than 256"), std::u16string::npos)
      << Shown(parsed.parser->GetError());
  ASSERT_EQ(parsed.parser->GetItemCount(), 2);
  EXPECT_EQ(parsed.parser->GetItem(0)->url, u"http://x/k.mp3");
  EXPECT_EQ(Shown(parsed.parser->GetItem(1)->url), "http://x/deep.opml\\r\\nX-OPML-Branch: level\\r\\n");
}

// Within the bound, a branch far down is still found: names joined on the way down, taken off on
// the way up, the text or the id as the branch asked for says.
TEST(FeedBadInput, ABranchDeepDownIsShownWithItsWholePath) {
  std::u16string text = u"<opml><body>", branch;
  for (int i = 0; i < 200; ++i) {
    const std::u16string n = u"n" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    text += u"<outline text=\"" + n + u"\" id=\"id" + n + u"\"><outline text=\"side\"/>";
    branch += (branch.empty() ? u"" : u"\\") + n;
  }
  text += u"<outline text=\"leaf\" type=\"audio\" url=\"http://x/leaf.mp3\"/><outline text=\"Deeper\"/>";
  for (int i = 0; i < 200; ++i) text += u"</outline>";
  text += u"<outline text=\"after\"/></body></opml>";
  Parsed parsed = Parse(text, u"http://x/d.opml\r\nX-OPML-Branch: " + branch + u"\r\n");
  ASSERT_TRUE(parsed.parser);
  EXPECT_EQ(parsed.result, 1) << Shown(parsed.parser->GetError());
  const std::u16string shown = u"http://x/d.opml\r\nX-OPML-Branch: " + branch;
  ASSERT_EQ(parsed.parser->GetItemCount(), 3);
  EXPECT_EQ(parsed.parser->GetItem(0)->url, shown + u"\\side\r\n");
  EXPECT_EQ(parsed.parser->GetItem(1)->url, u"http://x/leaf.mp3");
  EXPECT_EQ(parsed.parser->GetItem(2)->url, shown + u"\\Deeper\r\n");
  EXPECT_EQ(parsed.parser->GetTitle(), u"nr");
  // Asked for by a branch that leaves the texts' path half-way, the id names that outline; below
  // the branch asked for, outlines with both are named by their ids.
  const std::u16string byId = u"na\\nb\\idnc";
  parsed = Parse(text, u"http://x/d.opml\r\nX-OPML-Branch: " + byId + u"\r\n");
  ASSERT_EQ(parsed.parser->GetItemCount(), 2);
  EXPECT_EQ(parsed.parser->GetItem(0)->title, u"side");
  EXPECT_EQ(parsed.parser->GetItem(1)->url, u"http://x/d.opml\r\nX-OPML-Branch: " + byId + u"\\idnd\r\n");
  EXPECT_EQ(parsed.parser->GetItem(1)->title, u"nd");
}

// Expat scans a token it has not seen the end of again with every piece, so a token is refused
// once it passes 65536 characters, before expat is given it; the entries before it stay. Long
// character data and CDATA are no single token and pass.
TEST(FeedBadInput, ATokenPastTheBoundIsRefusedBeforeExpatSeesIt) {
  const std::u16string before = u"<rss><channel><item><title>kept</title><link>http://x/k</link></item>\n";
  const std::u16string after = u"</channel></rss>";
  const std::u16string longer(65537, u'a');
  std::u16string quoted = u"a>b'c";
  while (quoted.size() < 65600) quoted += quoted;
  struct Case {
    const char* name;
    std::u16string middle;
    int result;
  };
  const Case cases[] = {
      {"an attribute value with '>' in it", u"<item><enclosure url=\"" + quoted + u"\"/></item>", 0},
      {"a comment", u"<!--" + longer + u"-->", 0},
      {"a processing instruction", u"<?pi " + longer + u"?>", 0},
      {"a reference", u"<item><title>&" + longer + u";</title></item>", 0},
      {"an element name", u"<item><x" + longer + u"/></item>", 0},
      {"character data", u"<item><title>" + longer + longer + u"</title></item>", 1},
      {"a CDATA section", u"<item><title><![CDATA[" + longer + u"<>" + longer + u"]]></title></item>", 1},
      {"an attribute just within", u"<item><enclosure url=\"" + longer.substr(0, 65000) + u"\"/></item>", 1},
      {"a comment with quotes and '>'", u"<!-- it's > \"so\" -->" + longer + u"<item><title>x</title></item>", 1},
  };
  for (const Case& c : cases) {
    Parsed parsed = Parse(before + c.middle + after, u"http://x/feed");
    ASSERT_TRUE(parsed.parser) << c.name;
    EXPECT_EQ(parsed.result, c.result) << c.name << ": " << Shown(parsed.parser->GetError());
    if (c.result == 0) {
      EXPECT_NE(parsed.parser->GetError().find(u"line 2: a tag, comment or reference longer than 65536"), std::u16string::npos)
          << c.name << ": " << Shown(parsed.parser->GetError());
    }
    ASSERT_GE(parsed.parser->GetItemCount(), 1) << c.name;
    EXPECT_EQ(parsed.parser->GetItem(0)->url, u"http://x/k") << c.name;
  }
  // A declaration's value too, and a DOCTYPE whose subset holds a comment and a value with '>' in them.
  Parsed declared = Parse(u"<!DOCTYPE rss [<!ENTITY e \"" + longer + u"\">]>" + before + after, u"http://x/feed");
  ASSERT_TRUE(declared.parser);
  EXPECT_EQ(declared.result, 0);
  EXPECT_NE(declared.parser->GetError().find(u"longer than 65536"), std::u16string::npos) << Shown(declared.parser->GetError());
  declared = Parse(u"<!DOCTYPE rss [<!-- a > b --><!ENTITY e \"x>\">]>" + before + after, u"http://x/feed");
  ASSERT_TRUE(declared.parser);
  EXPECT_EQ(declared.result, 1) << Shown(declared.parser->GetError());
}

TEST(FeedBadInput, EntitiesThatExpandAreStopped) {
  std::u16string text = u"<?xml version='1.0'?><!DOCTYPE rss [<!ENTITY a0 'laughs laughs laughs laughs'>";
  for (int i = 1; i < 12; ++i) {
    std::u16string name = u"a" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + std::u16string(i / 10, u'x');
    std::u16string previous = u"a" + std::u16string(1, static_cast<char16_t>(u'0' + (i - 1) % 10)) +
                              std::u16string((i - 1) / 10, u'x');
    text += u"<!ENTITY " + name + u" '";
    for (int n = 0; n < 10; ++n) text += u"&" + previous + u";";
    text += u"'>";
  }
  text += u"]><rss><channel><title>&a1x;</title><item><title>t</title><description>&a1x;</description></item></channel></rss>";
  Parsed parsed = Parse(text, u"http://x/feed");
  ASSERT_TRUE(parsed.parser);
  EXPECT_EQ(parsed.result, 0);
  EXPECT_NE(parsed.parser->GetError().find(u"amplification"), std::u16string::npos) << Shown(parsed.parser->GetError());
}

TEST(FeedBadInput, AsxThatIsNotXmlIsLeftToTheLineReader) {
  Parsed parsed = Parse(u"<asx version=3.0><entry><ref href=\"http://x/a.mp3\"></entry></asx>", u"\\a.asx");
  ASSERT_TRUE(parsed.parser);
  EXPECT_EQ(parsed.result, 0);
}

}  // namespace
