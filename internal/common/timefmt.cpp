// RFC 3339 times in whole seconds.
#include "common/timefmt.hpp"

#include <cstdio>
#include <ctime>

#include "common/format.hpp"

namespace quev::common {

std::string FormatRfc3339(Seconds t, int offset_seconds) {
  using namespace std::chrono;
  const sys_seconds local = t + seconds(offset_seconds);
  const auto day = floor<days>(local);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> hms{local - day};
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                        static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                        static_cast<int>(hms.seconds().count()));
  std::string out(buf, static_cast<size_t>(n));
  if (offset_seconds == 0) return out + "Z";
  const int a = offset_seconds < 0 ? -offset_seconds : offset_seconds;
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset_seconds < 0 ? '-' : '+', a / 3600, a / 60 % 60);
  return out + buf;
}

std::string FormatRfc3339Utc(std::chrono::system_clock::time_point t) {
  return FormatRfc3339(std::chrono::floor<std::chrono::seconds>(t), 0);
}

std::string FormatRfc3339Local(std::chrono::system_clock::time_point t) {
  const auto s = std::chrono::floor<std::chrono::seconds>(t);
  const std::time_t tt = static_cast<std::time_t>(s.time_since_epoch().count());
  std::tm tm{};
  const int offset = localtime_r(&tt, &tm) ? static_cast<int>(tm.tm_gmtoff) : 0;
  return FormatRfc3339(s, offset);
}

namespace {

bool Digits(std::string_view s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

}  // namespace

Result<ParsedTime> ParseRfc3339(std::string_view s) {
  using namespace std::chrono;
  auto bad = [&] { return Fail(Errorf("bad RFC 3339 time {}", Quote(s))); };
  int Y, M, D, h, m, sec;
  if (!Digits(s, 0, 4, Y) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, M) || s[7] != '-' ||
      !Digits(s, 8, 2, D) || s[10] != 'T' || !Digits(s, 11, 2, h) || s[13] != ':' || !Digits(s, 14, 2, m) ||
      s[16] != ':' || !Digits(s, 17, 2, sec)) {
    return bad();
  }
  size_t pos = 19;
  if (pos < s.size() && s[pos] == '.') {
    size_t start = ++pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    if (pos == start) return bad();
  }
  int offset = 0;
  if (pos < s.size() && s[pos] == 'Z') {
    ++pos;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    int oh, om;
    if (!Digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !Digits(s, pos + 4, 2, om) ||
        oh > 23 || om > 59) {
      return bad();
    }
    offset = (oh * 3600 + om * 60) * (s[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return bad();
  }
  if (pos != s.size()) return bad();
  const year_month_day ymd{year(Y), month(static_cast<unsigned>(M)), day(static_cast<unsigned>(D))};
  if (!ymd.ok() || h > 23 || m > 59 || sec > 59) return bad();
  const sys_seconds local = sys_days(ymd) + hours(h) + minutes(m) + seconds(sec);
  return ParsedTime{local - seconds(offset), offset};
}

}  // namespace quev::common
