// engine::Value and its JSON text: kinds, records, equality, and text that reads and prints as the
// scene files, dumps and saved files need.
#include "engine/core/Value.h"
#include "engine/core/ValueText.h"
#include "engine/reflect/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace engine;

TEST(Value, BuildsEveryKindFromPlainValues)
{
    EXPECT_TRUE(Value().isNull());
    EXPECT_TRUE(Value(nullptr).isNull());
    EXPECT_TRUE(Value(false).isBool());
    EXPECT_TRUE(Value("text").isString()) << "a string literal is text, not a bool";
    EXPECT_TRUE(Value(7).isInteger());
    EXPECT_TRUE(Value(std::size_t{7}).isInteger());
    EXPECT_FALSE(Value(0.5f).isInteger());
    EXPECT_TRUE(Value(0.5f).isNumber());
    // 0.1f widens to 0.10000000149011612, so the check compares with the widened float and not
    // with the double 0.1.
    EXPECT_EQ(Value(0.1f).asDouble(), static_cast<double>(0.1f)) << "a float widens, it is not rounded";
    // 18446744073709551615 is above the int64 maximum of 9223372036854775807, so it must not count
    // as an integer.
    Value huge(std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(huge.isNumber() && !huge.isInteger()) << "beyond int64: kept as a number, not wrapped";
    EXPECT_EQ(Value(std::vector<int>{1, 2}), Value::array({1, 2}));
    EXPECT_EQ(Value(std::map<std::string, bool>{{"b", true}, {"a", false}}),
              Value::object({{"a", false}, {"b", true}}));
    EXPECT_EQ(Value(-3).get<int>(), -3);
    // Reading a fraction as an int drops the part after the point: 2.75 gives 2, not 3.
    EXPECT_EQ(Value(2.75).get<int>(), 2);
    EXPECT_FLOAT_EQ(Value(4).get<float>(), 4.0f);
}

TEST(Value, RecordsKeepKeysSortedAndUnique)
{
    // Three pairs go in and two members come out: alpha 2, then zeta, whose 3 replaces the earlier
    // 1.
    Value record = Value::object({{"zeta", 1}, {"alpha", 2}, {"zeta", 3}});
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record.asObject()[0].first, "alpha");
    EXPECT_EQ(record["zeta"], 3) << "a repeated key keeps its last value";
    // Assigning to a new key inserts it at its sorted place, between alpha and zeta, hence index 1
    // below.
    record["middle"] = "m";
    EXPECT_EQ(record.asObject()[1].first, "middle");
    EXPECT_EQ(record.find("absent"), nullptr);
    EXPECT_FALSE(Value(3).contains("x")) << "a non-record has no members";

    // A null value becomes a record when it is indexed by a key, at each level of the chain, and
    // becomes an array on its first push_back.
    Value grown;
    grown["a"]["b"] = true;
    EXPECT_EQ(grown, Value::object({{"a", Value::object({{"b", true}})}}));
    Value list;
    list.push_back(1);
    list.push_back("two");
    EXPECT_EQ(list, Value::array({1, "two"}));
    EXPECT_EQ(list[1], "two");
}

TEST(Value, EqualityComparesNumbersByValue)
{
    EXPECT_EQ(Value(2), Value(2.0));
    EXPECT_NE(Value(2), Value(2.5));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_NE(Value(), Value(false));
    // 0.5 is exact in both float and double, so the two nested records match; 0.1 and 0.1f would
    // not.
    EXPECT_EQ(Value::array({1, Value::object({{"k", 0.5}})}),
              Value::array({1.0, Value::object({{"k", 0.5f}})}));
    EXPECT_NE(Value::array({1, 2}), Value::array({1, 2, 3}));
}

TEST(Json, ReadsWhatTheFilesHold)
{
    std::string error;
    std::optional<Value> read = parseJson(
        R"({"b": [1, 2.0, -3, 18446744073709551615], "a": null, "s": "é\n", "t": true})", {}, error);
    ASSERT_TRUE(read) << error;
    // The reference points into the parsed value, so `read` has to outlive it.
    const Value& list = *read->find("b");
    EXPECT_TRUE(list[0].isInteger());
    EXPECT_FALSE(list[1].isInteger()) << "2.0 is written as a number, not a whole number";
    EXPECT_EQ(list[2].asInteger(), -3);
    EXPECT_FALSE(list[3].isInteger());
    EXPECT_TRUE(read->find("a")->isNull());
    EXPECT_EQ(read->find("s")->asString(), "é\n");
    EXPECT_EQ(*read->find("t"), true);

    // Repeated keys in text follow the same rule as Value::object: the last one wins.
    EXPECT_EQ(parseJson(R"({"a": 1, "a": 2})", {}, error)->find("a")->asInteger(), 2);
}

TEST(Json, RefusesBadTextWithItsReason)
{
    struct Case
    {
        std::string text;
        TextOptions options;
        // A fragment that must occur somewhere in the error text, not the whole message.
        std::string reason;
    };
    // The text of 100000 brackets is also unterminated, yet the expected reason is its depth: the
    // limit has to stop the reader on the way down, before it meets the end of the text.
    const Case cases[] = {
        {"{\"a\": 1,", {}, "parse error"},
        {"[1] [2]", {}, "parse error"},
        {"// note\n[1]", {}, "parse error"},
        {"[[[1]]]", {.maxDepth = 2}, "nested deeper than 2 levels"},
        {std::string(100000, '['), {.maxDepth = 32}, "nested deeper than 32 levels"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(parseJson(c.text, c.options, error)) << c.text.substr(0, 20);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(parseJson("// note\n[1] /* end */", {.comments = true}, error)) << error;
    // The limit is inclusive: two levels pass with maxDepth 2, while the three in the table above
    // are refused.
    EXPECT_TRUE(parseJson("[[1]]", {.maxDepth = 2}, error)) << error;
}

TEST(Json, PrintsAsTheDumpsAlwaysHave)
{
    Value record = Value::object({{"z", 0.1f}, {"a", Value::array({1, 2.5, nullptr})}, {"m", "x\"y"}});
    EXPECT_EQ(writeJson(record), R"({"a":[1,2.5,null],"m":"x\"y","z":0.10000000149011612})");
    // The second argument is the number of spaces for each level; without it everything goes on
    // one line.
    EXPECT_EQ(writeJson(Value::object({{"k", Value::array({true})}}), 2), "{\n  \"k\": [\n    true\n  ]\n}");
    // JSON has no way to write NaN, so it becomes null and does not read back as a number.
    EXPECT_EQ(writeJson(Value(std::nan(""))), "null");
    // The ".0" keeps a floating-point value from reading back as an integer.
    EXPECT_EQ(writeJson(Value(3.0)), "3.0");

    std::string error;
    std::optional<Value> again = parseJson(writeJson(record), {}, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(*again, record);
}

TEST(Json, IsTheCoresTextFormatOnceInstalled)
{
    installJsonText();
    // The second call checks that installing twice does no harm.
    installJsonText();
    std::string error;
    std::optional<Value> read = parseValueText("/* c */ {\"n\": 4}", {.comments = true}, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(writeValueText(*read), "{\"n\":4}");
}
