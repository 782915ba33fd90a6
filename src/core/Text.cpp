/*
 * Path and message helpers over UTF-16 text; the two path splitters share one cut point, just past
 * the last backslash or colon.
 */
#include "core/Text.h"

namespace velmor {

Text IncludeTrailingPathDelimiter(TextView path) {
  Text result(path);
  if (result.empty() || result.back() != u'\\') result.push_back(u'\\');
  return result;
}

static TextView::size_type AfterLastDelimiter(TextView path) {
  const auto pos = path.find_last_of(u"\\:");
  // For "C:\jre\bin" the cut is 7, giving path "C:\jre\" and name "bin".
  return pos == TextView::npos ? 0 : pos + 1;
}

Text ExtractFilePath(TextView path) { return Text(path.substr(0, AfterLastDelimiter(path))); }

Text ExtractFileName(TextView path) { return Text(path.substr(AfterLastDelimiter(path))); }

Text FormatText(TextView pattern, TextView argument) {
  Text result(pattern);
  const auto pos = result.find(u"%s");
  if (pos != Text::npos) result.replace(pos, 2, argument);
  return result;
}

}  // namespace velmor
