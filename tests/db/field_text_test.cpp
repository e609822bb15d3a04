#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include "db/field_text.h"
#include "db/odbc_api.h"
#include "tests/config/regional_settings.h"

namespace tarvel::testing {
namespace {

TEST(FieldText, EveryKindOfLineBreakBecomesCrLf) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"a\nb", "a\r\nb"},     {"a\rb", "a\r\nb"},       {"a\r\nb", "a\r\nb"},
      {"a\n\rb", "a\r\nb"},   {"a\n\nb", "a\r\n\r\nb"}, {"a\r\r\nb", "a\r\n\r\nb"},
      {"\n", "\r\n"},         {"plain", "plain"},       {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CrLfLineBreaks(c.in), c.out);
}

TEST(FieldText, ColumnTypesMapToKinds) {
  struct Case {
    int16_t type;
    uint64_t size;
    int16_t scale;
    TFieldKind kind;
  } cases[] = {
      {SQL_VARCHAR, 10, 0, TFieldKind::Text},      {SQL_WLONGVARCHAR, 0, 0, TFieldKind::Text},
      {SQL_INTEGER, 10, 0, TFieldKind::Integer},   {SQL_BIT, 1, 0, TFieldKind::Integer},
      {SQL_DECIMAL, 18, 0, TFieldKind::Integer},   {SQL_NUMERIC, 38, 0, TFieldKind::BigNumber},
      {SQL_NUMERIC, 10, 2, TFieldKind::Float},     {SQL_DOUBLE, 15, 0, TFieldKind::Float},
      {SQL_TYPE_TIMESTAMP, 0, 0, TFieldKind::DateTime}, {SQL_TYPE_DATE, 0, 0, TFieldKind::DateTime},
      {SQL_TYPE_TIME, 0, 0, TFieldKind::Time},     {SQL_LONGVARBINARY, 0, 0, TFieldKind::Binary},
      {SQL_GUID, 36, 0, TFieldKind::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldKindOf(c.type, c.size, c.scale), c.kind) << c.type;
}

TFieldValue Value(auto set) {
  TFieldValue v;
  v.Null = false;
  set(v);
  return v;
}

// The value converted as a column of Kind named PICTURE.
template <class Converter>
std::string Convert(Converter Text, TFieldKind Kind, const TFieldValue& Value) {
  return Text(TColumnInfo{"PICTURE", 0, 0, 0, Kind}, Value);
}

TEST(FieldText, OracleRulesFollowTheRegionalSettingsAndRefuseOtherKinds) {
  GermanStyleSettings settings;
  auto text = [](TFieldKind kind, const TFieldValue& v) { return Convert(OracleFieldText, kind, v); };
  EXPECT_EQ(text(TFieldKind::Integer, Value([](auto& v) { v.Integer = -9000000000; })), "-9000000000");
  EXPECT_EQ(text(TFieldKind::Float, Value([](auto& v) { v.Float = 2.5; })), "2,5");
  EXPECT_EQ(text(TFieldKind::Float, Value([](auto& v) { v.Float = 1.0 / 3; })), "0,333333333333333");
  EXPECT_EQ(text(TFieldKind::Float, Value([](auto& v) { v.Float = 1e20; })), "1E20");
  EXPECT_EQ(text(TFieldKind::BigNumber, Value([](auto& v) { v.Text = "123456789012345678901"; })),
            "123456789012345678901");
  EXPECT_EQ(text(TFieldKind::Text, Value([](auto& v) { v.Text = "a\nb"; })), "a\r\nb");
  TDateTime date = EncodeDate(2024, 3, 4);
  EXPECT_EQ(text(TFieldKind::DateTime, Value([&](auto& v) { v.DateTime = date; })), "04.03.2024");
  EXPECT_EQ(text(TFieldKind::DateTime,
                 Value([&](auto& v) { v.DateTime = date + EncodeTime(13, 5, 6, 0); })),
            "04.03.2024 13:05:06");
  for (TFieldKind kind : {TFieldKind::Binary, TFieldKind::Time, TFieldKind::Other}) {
    EXPECT_EQ(text(kind, TFieldValue{}), "") << "null converts whatever the kind";
    try {
      text(kind, Value([](auto& v) { v.Text = "x"; }));
      ADD_FAILURE() << "converted a kind it should refuse";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message, "Cannot convert field PICTURE to a String");
    }
  }
}

TEST(FieldText, UsualConversionKeepsTextAndBytesAsDelivered) {
  GermanStyleSettings settings;
  auto text = [](TFieldKind kind, const TFieldValue& v) { return Convert(FieldText, kind, v); };
  EXPECT_EQ(text(TFieldKind::Text, Value([](auto& v) { v.Text = "a\nb"; })), "a\nb");
  EXPECT_EQ(text(TFieldKind::Binary, Value([](auto& v) { v.Text = std::string("\0\xFF", 2); })),
            std::string("\0\xFF", 2));
  EXPECT_EQ(text(TFieldKind::Float, Value([](auto& v) { v.Float = 0.5; })), "0,5");
  EXPECT_EQ(text(TFieldKind::Time, Value([](auto& v) { v.DateTime = EncodeTime(8, 0, 1, 0); })),
            "08:00:01");
  EXPECT_EQ(text(TFieldKind::Integer, TFieldValue{}), "");
}

TEST(FieldText, PasswordsAreMaskedInDriverMessages) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"DSN=shop;UID=web;PWD=s3cret", "DSN=shop;UID=web;PWD=***"},
      {"pwd=a;b=c", "pwd=***;b=c"},
      {"Password=x;PWD={p;w}}x};x=1", "Password=***;PWD=***;x=1"},
      {"PWD={never closed;x=1", "PWD=***"},
      {"no secrets here", "no secrets here"},
      {"PWD=", "PWD=***"},
  };
  for (const Case& c : cases) EXPECT_EQ(odbc::MaskPasswords(c.in), c.out);
}

}  // namespace
}  // namespace tarvel::testing
