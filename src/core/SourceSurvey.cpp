#include "core/SourceSurvey.h"

#include "core/Ascii.h"
#include "core/Languages.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace quill {

namespace {

constexpr TextView InputStart = u"Input #0,";
constexpr TextView StreamStart = u"  Stream #0:";
constexpr TextView DurationStart = u"  Duration: ";
constexpr TextView ProgrammeStart = u"  Program ";
constexpr TextView NoProgramme = u"  No Program";
// A stream's own blocks, and the lines of its metadata: a key line, and the line that goes on
// with a value after a line break in it (FFmpeg's indent, then the key's 16 columns, blank).
constexpr TextView StreamMetadata = u"    Metadata:";
constexpr TextView StreamBlockIndent = u"    ";
constexpr TextView StreamKeyIndent = u"      ";
constexpr TextView StreamValueGoesOn = u"                      : ";

bool StartsWith(TextView text, TextView start) {
    return text.substr(0, start.size()) == start;
}

// A whole number of at most 9 digits, the whole of `text`.
std::optional<int> WholeNumber(TextView text) {
    const std::optional<std::uint64_t> value = ReadDecimal(text, 9);
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

std::size_t DigitsAt(TextView text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && IsAsciiDigit(text[end])) {
        ++end;
    }
    return end;
}

// Takes the marks FFmpeg writes at the end of a stream line, " (default) (forced)", off the
// line and notes those the choice reads. A group in brackets that is no mark ends them.
TextView TakeDispositions(TextView line, SourceStream& stream) {
    struct Mark {
        TextView text;
        bool SourceStream::*flag;
    };
    static const Mark marks[] = {
        {u"default", &SourceStream::markedDefault},
        {u"attached pic", &SourceStream::stillPicture},
        {u"timed thumbnails", &SourceStream::stillPicture},
        {u"comment", &SourceStream::comment},
        {u"forced", &SourceStream::forced},
        {u"hearing impaired", &SourceStream::hearingImpaired},
        {u"visual impaired", &SourceStream::visualImpaired},
        {u"descriptions", &SourceStream::descriptions},
        {u"dub", nullptr},
        {u"original", nullptr},
        {u"lyrics", nullptr},
        {u"karaoke", nullptr},
        {u"clean effects", nullptr},
        {u"captions", nullptr},
        {u"metadata", nullptr},
        {u"dependent", nullptr},
        {u"still image", nullptr},
    };
    while (!line.empty() && line.back() == u')') {
        const std::size_t open = line.rfind(u" (");
        if (open == TextView::npos) {
            break;
        }
        const TextView word = line.substr(open + 2, line.size() - open - 3);
        const Mark* found = nullptr;
        for (const Mark& mark : marks) {
            found = mark.text == word ? &mark : found;
        }
        if (found == nullptr) {
            break;
        }
        if (found->flag != nullptr) {
            stream.*(found->flag) = true;
        }
        line = line.substr(0, open);
    }
    return line;
}

// One stream line, from the index on: "1[0x1e0](eng): Video: mpeg2video ... (default)". The
// language ends at the first "): " after the index and its id.
std::optional<SourceStream> ReadStream(TextView line) {
    std::size_t at = DigitsAt(line, 0);
    const std::optional<int> index = WholeNumber(line.substr(0, at));
    if (!index) {
        return std::nullopt;
    }
    SourceStream stream;
    stream.index = *index;
    if (at < line.size() && line[at] == u'[') {
        const std::size_t close = line.find(u']', at);
        at = close == TextView::npos ? line.size() : close + 1;
    }
    if (at < line.size() && line[at] == u'(') {
        const std::size_t close = line.find(u"): ", at);
        if (close != TextView::npos) {
            stream.language = Text(line.substr(at + 1, close - at - 1));
            at = close + 1;
        }
    }
    const std::size_t kindAt = line.find(u": ", at);
    if (kindAt == TextView::npos) {
        return std::nullopt;
    }
    const TextView rest = TakeDispositions(line.substr(kindAt + 2), stream);
    const std::size_t colon = rest.find(u": ");
    const TextView kind = rest.substr(0, colon);
    stream.kind = kind == u"Video"      ? SourceStream::Kind::Video
                  : kind == u"Audio"    ? SourceStream::Kind::Audio
                  : kind == u"Subtitle" ? SourceStream::Kind::Subtitle
                                        : SourceStream::Kind::Other;
    if (colon != TextView::npos) {
        const TextView codec = rest.substr(colon + 2);
        stream.codec = Text(codec.substr(0, codec.find_first_of(u" ,(")));
    }
    return stream;
}

// The value of a stream's title on its key line ("      title           : Commentary"), the
// key in any letter case; nothing for any other line.
std::optional<TextView> TitleOnKeyLine(TextView line) {
    if (!StartsWith(line, StreamKeyIndent)) {
        return std::nullopt;
    }
    const TextView key = line.substr(StreamKeyIndent.size());
    const std::size_t colon = key.find(u": ");
    if (colon == TextView::npos || !EqualIgnoringAsciiCase(key.substr(0, 5), TextView(u"title")) ||
        key.substr(5, colon - 5).find_first_not_of(u' ') != TextView::npos) {
        return std::nullopt;
    }
    return key.substr(colon + 2);
}

// Reads the lines of FFmpeg's description one by one, keeping where in it each line stands.
class SurveyReader {
public:
    // False once the description has ended.
    bool Read(TextView line);
    SourceSurvey Finish();

private:
    void ReadStreamLine(TextView line);
    void ReadProgrammeLine(TextView line);
    void ReadStreamBlockLine(TextView line);

    SourceSurvey survey_;
    bool inInput_ = false;
    bool durationSeen_ = false;
    // The programme whose streams FFmpeg now lists; none before the first and after
    // "No Program".
    std::optional<std::size_t> programme_;
    // The stream whose blocks FFmpeg now writes, and whether in its Metadata block.
    std::optional<std::size_t> stream_;
    bool inMetadata_ = false;
    // The title's value has just been written: a line that goes on with a value is its.
    bool titleGoesOn_ = false;
};

bool SurveyReader::Read(TextView line) {
    if (StartsWith(line, InputStart)) {
        // Only the first input is described: "ffmpeg -i" is given one.
        if (survey_.inputRead) {
            return false;
        }
        survey_.inputRead = inInput_ = true;
        return true;
    }
    if (!inInput_ || line.empty()) {
        return true;
    }
    if (line[0] != u' ') {
        // FFmpeg's own words after the description ("At least one output file ...").
        inInput_ = false;
        return true;
    }
    const bool titleGoesOn = titleGoesOn_;
    titleGoesOn_ = false;
    if (!durationSeen_ && StartsWith(line, DurationStart)) {
        durationSeen_ = true;
        const TextView field = line.substr(DurationStart.size());
        survey_.duration = ClockSeconds(field.substr(0, field.find(u',')));
    } else if (StartsWith(line, StreamStart)) {
        ReadStreamLine(line.substr(StreamStart.size()));
    } else if (StartsWith(line, ProgrammeStart) || StartsWith(line, NoProgramme)) {
        ReadProgrammeLine(line);
    } else if (titleGoesOn && StartsWith(line, StreamValueGoesOn)) {
        survey_.streams[*stream_].title += u' ';
        survey_.streams[*stream_].title += line.substr(StreamValueGoesOn.size());
        titleGoesOn_ = true;
    } else if (stream_) {
        ReadStreamBlockLine(line);
    }
    return true;
}

void SurveyReader::ReadStreamLine(TextView line) {
    stream_.reset();
    inMetadata_ = false;
    const std::optional<SourceStream> stream = ReadStream(line);
    if (!stream) {
        return;
    }
    if (programme_) {
        survey_.programmes[*programme_].streams.push_back(stream->index);
    }
    for (const SourceStream& listed : survey_.streams) {
        // Listed again under another programme: its blocks were read the first time.
        if (listed.index == stream->index) {
            return;
        }
    }
    stream_ = survey_.streams.size();
    survey_.streams.push_back(*stream);
}

void SurveyReader::ReadProgrammeLine(TextView line) {
    stream_.reset();
    programme_.reset();
    if (!StartsWith(line, ProgrammeStart)) {
        return; // "No Program": the streams that follow belong to none.
    }
    const TextView rest = line.substr(ProgrammeStart.size());
    const std::optional<int> number = WholeNumber(rest.substr(0, DigitsAt(rest, 0)));
    if (number) {
        programme_ = survey_.programmes.size();
        survey_.programmes.push_back({*number, {}});
    }
}

void SurveyReader::ReadStreamBlockLine(TextView line) {
    if (StartsWith(line, StreamBlockIndent) && line.size() > StreamBlockIndent.size() &&
        line[StreamBlockIndent.size()] != u' ') {
        // A block of the stream starts: its metadata, its side data, ...
        inMetadata_ = line == StreamMetadata;
        return;
    }
    SourceStream& stream = survey_.streams[*stream_];
    if (inMetadata_ && stream.title.empty()) {
        if (const std::optional<TextView> title = TitleOnKeyLine(line)) {
            stream.title = Text(*title);
            titleGoesOn_ = true;
        }
    }
}

SourceSurvey SurveyReader::Finish() {
    std::stable_sort(
        survey_.streams.begin(), survey_.streams.end(),
        [](const SourceStream& a, const SourceStream& b) { return a.index < b.index; });
    return std::move(survey_);
}

} // namespace

std::optional<double> ClockSeconds(TextView text) {
    const std::size_t first = text.find(u':');
    const std::size_t second = first == TextView::npos ? first : text.find(u':', first + 1);
    if (second == TextView::npos) {
        return std::nullopt;
    }
    const std::optional<int> hours = WholeNumber(text.substr(0, first));
    const std::optional<int> minutes = WholeNumber(text.substr(first + 1, second - first - 1));
    const TextView seconds = text.substr(second + 1);
    const std::size_t point = seconds.find(u'.');
    const std::optional<int> whole = WholeNumber(seconds.substr(0, point));
    if (!hours || !minutes || !whole) {
        return std::nullopt;
    }
    double value = *hours * 3600.0 + *minutes * 60.0 + *whole;
    if (point != TextView::npos) {
        const TextView fraction = seconds.substr(point + 1);
        if (fraction.empty() || fraction.size() > 9 || !WholeNumber(fraction)) {
            return std::nullopt;
        }
        double scale = 1.0;
        for (std::size_t i = 0; i < fraction.size(); ++i) {
            scale /= 10.0;
        }
        value += *WholeNumber(fraction) * scale;
    }
    return value;
}

SourceSurvey ReadSourceSurvey(TextView output) {
    SurveyReader reader;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find_first_of(u"\r\n", start);
        if (end == TextView::npos) {
            end = output.size();
        }
        if (!reader.Read(output.substr(start, end - start))) {
            break;
        }
        start = end + 1;
    }
    return reader.Finish();
}

SubtitleKind SubtitleKindOf(TextView codec) {
    for (const TextView text : {u"subrip", u"ass", u"ssa", u"webvtt", u"mov_text", u"text"}) {
        if (codec == text) {
            return SubtitleKind::Text;
        }
    }
    for (const TextView bitmap :
         {u"hdmv_pgs_subtitle", u"dvd_subtitle", u"dvb_subtitle", u"xsub"}) {
        if (codec == bitmap) {
            return SubtitleKind::Bitmap;
        }
    }
    return SubtitleKind::None;
}

namespace {

// ---- What a title says ----------------------------------------------------------------

// The title's words: its runs of ASCII letters, in lower case.
std::vector<Text> TitleWords(TextView title) {
    std::vector<Text> words(1);
    for (const char16_t c : title) {
        if (IsAsciiLetter(c)) {
            words.back().push_back(AsciiLower(c));
        } else if (!words.back().empty()) {
            words.emplace_back();
        }
    }
    if (words.back().empty()) {
        words.pop_back();
    }
    return words;
}

bool StartsWithAny(TextView word, std::initializer_list<TextView> starts) {
    for (const TextView start : starts) {
        if (StartsWith(word, start)) {
            return true;
        }
    }
    return false;
}

// Whether a word of the title is `word`, and the one before it one of `before` (any word, when
// `before` is empty), or not one of `notBefore`.
bool SaysWord(const std::vector<Text>& words, TextView word,
              std::initializer_list<TextView> before = {},
              std::initializer_list<TextView> notBefore = {}) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] != word) {
            continue;
        }
        const TextView previous = i > 0 ? TextView(words[i - 1]) : TextView();
        bool matches = before.size() == 0;
        for (const TextView wanted : before) {
            matches = matches || previous == wanted;
        }
        for (const TextView unwanted : notBefore) {
            matches = matches && previous != unwanted;
        }
        if (matches) {
            return true;
        }
    }
    return false;
}

// A commentary ("Director's Commentary", "Kommentar", "commentaire", "commento") or an audio
// description ("Audio Description", "Descriptive Audio", "Audiodeskription", "AD", "for the
// visually impaired").
bool TitleSaysCommentaryOrDescription(TextView title) {
    const std::vector<Text> words = TitleWords(title);
    for (const Text& word : words) {
        if (StartsWithAny(word, {u"commentar", u"commentat", u"commentai", u"kommentar",
                                 u"comentar", u"descri", u"audiodes"}) ||
            word == u"commento" || word == u"ad") {
            return true;
        }
    }
    return SaysWord(words, u"impaired", {u"visually", u"visual"});
}

// "Forced", "English (forced)"; not "non-forced" nor "not forced".
bool TitleSaysForced(TextView title) {
    return SaysWord(TitleWords(title), u"forced", {}, {u"non", u"not"});
}

// "SDH", "English CC", "for the hearing impaired".
bool TitleSaysHearingImpaired(TextView title) {
    const std::vector<Text> words = TitleWords(title);
    return SaysWord(words, u"sdh") || SaysWord(words, u"cc") ||
           SaysWord(words, u"impaired", {u"hearing"});
}

// ---- The streams weighed -------------------------------------------------------------

using Streams = std::vector<const SourceStream*>;

// A sound or subtitle track for every viewer: no commentary, no description of the picture.
bool IsPlain(const SourceStream& stream) {
    return !stream.comment && !stream.visualImpaired && !stream.descriptions &&
           !TitleSaysCommentaryOrDescription(stream.title);
}

bool IsForced(const SourceStream& stream) {
    return stream.forced || TitleSaysForced(stream.title);
}

bool IsForHearingImpaired(const SourceStream& stream) {
    return stream.hearingImpaired || TitleSaysHearingImpaired(stream.title);
}

std::optional<int> FirstRealPicture(const SourceSurvey& survey) {
    for (const SourceStream& stream : survey.streams) {
        if (stream.kind == SourceStream::Kind::Video && !stream.stillPicture) {
            return stream.index;
        }
    }
    return std::nullopt;
}

bool Holds(const SourceProgramme& programme, int index) {
    return std::find(programme.streams.begin(), programme.streams.end(), index) !=
           programme.streams.end();
}

// The streams that go with the picture, by index: those of the programmes that hold it, where
// the source lists any; else all.
Streams StreamsBesidePicture(const SourceSurvey& survey, std::optional<int> picture) {
    std::vector<const SourceProgramme*> programmes;
    for (const SourceProgramme& programme : survey.programmes) {
        if (picture && Holds(programme, *picture)) {
            programmes.push_back(&programme);
        }
    }
    Streams beside;
    for (const SourceStream& stream : survey.streams) {
        bool held = programmes.empty();
        for (const SourceProgramme* programme : programmes) {
            held = held || Holds(*programme, stream.index);
        }
        if (held) {
            beside.push_back(&stream);
        }
    }
    return beside;
}

// The streams that pass the test, in their order.
template <typename Test> Streams Only(const Streams& streams, Test test) {
    Streams kept;
    for (const SourceStream* stream : streams) {
        if (test(*stream)) {
            kept.push_back(stream);
        }
    }
    return kept;
}

// The one marked default, else the first; none of none.
const SourceStream* DefaultElseFirst(const Streams& streams) {
    for (const SourceStream* stream : streams) {
        if (stream->markedDefault) {
            return stream;
        }
    }
    return streams.empty() ? nullptr : streams.front();
}

const SourceStream* ChooseSound(const Streams& beside, const StreamWishes& wishes) {
    const Streams sounds =
        Only(beside, [](const SourceStream& s) { return s.kind == SourceStream::Kind::Audio; });
    const Streams plain = Only(sounds, IsPlain);
    if (wishes.soundInMyLanguage) {
        const Streams mine = Only(plain, [&](const SourceStream& s) {
            return SameLanguage(s.language, wishes.userLanguage);
        });
        if (!mine.empty()) {
            return DefaultElseFirst(mine);
        }
    }
    if (const SourceStream* sound = DefaultElseFirst(plain)) {
        return sound;
    }
    return DefaultElseFirst(sounds);
}

// ---- The subtitles -------------------------------------------------------------------

// The first of the candidates with the lowest rank; none of none.
template <typename Item, typename Rank>
const Item* Lowest(const std::vector<const Item*>& items, Rank rank) {
    const Item* best = nullptr;
    for (const Item* item : items) {
        if (best == nullptr || rank(*item) < rank(*best)) {
            best = item;
        }
    }
    return best;
}

// The subtitle file the user put beside the source: in the user's language, else in none,
// else in any; among those, for the hearing impaired last, and forced ones first when the
// sound is in the user's language (the rest is understood) or last when it is not.
std::optional<SubtitleChoice> ChooseSubtitleFile(const StreamWishes& wishes, bool soundIsMine) {
    std::vector<const SubtitleFile*> files;
    for (const SubtitleFile& file : wishes.subtitleFiles) {
        files.push_back(&file);
    }
    const SubtitleFile* file = Lowest(files, [&](const SubtitleFile& f) {
        const int language = SameLanguage(f.language, wishes.userLanguage) ? 0
                             : LanguageKey(f.language).empty()             ? 1
                                                                           : 2;
        return language * 4 + (f.hearingImpaired ? 2 : 0) + (f.forced == soundIsMine ? 0 : 1);
    });
    if (file == nullptr) {
        return std::nullopt;
    }
    SubtitleChoice choice;
    choice.sidecarPath = file->path;
    return choice;
}

SubtitleChoice EmbeddedSubtitles(const SourceSurvey& survey, const SourceStream& chosen) {
    SubtitleChoice choice;
    choice.stream = chosen.index;
    for (const SourceStream& stream : survey.streams) {
        if (stream.kind == SourceStream::Kind::Subtitle && stream.index < chosen.index) {
            ++choice.subtitleOrdinal;
        }
    }
    choice.bitmap = SubtitleKindOf(chosen.codec) == SubtitleKind::Bitmap;
    return choice;
}

// The embedded subtitles burned in: a track in the user's language when the sound is known to
// be in another and the settings ask for it (a full one over a forced one, one not for the
// hearing impaired over one that is); else a forced track in the sound's language, else a
// forced one in none.
const SourceStream* ChooseSubtitleTrack(const Streams& beside, TextView soundLanguage,
                                        const StreamWishes& wishes) {
    const Streams tracks = Only(beside, [](const SourceStream& s) {
        return s.kind == SourceStream::Kind::Subtitle &&
               SubtitleKindOf(s.codec) != SubtitleKind::None && IsPlain(s);
    });
    const bool soundIsOther = !LanguageKey(soundLanguage).empty() &&
                              !LanguageKey(wishes.userLanguage).empty() &&
                              !SameLanguage(soundLanguage, wishes.userLanguage);
    if (wishes.subtitlesInMyLanguage && soundIsOther) {
        const Streams mine = Only(tracks, [&](const SourceStream& s) {
            return SameLanguage(s.language, wishes.userLanguage);
        });
        if (const SourceStream* track = Lowest(mine, [](const SourceStream& s) {
                return (IsForced(s) ? 2 : 0) + (IsForHearingImpaired(s) ? 1 : 0);
            })) {
            return track;
        }
    }
    const Streams forced = Only(tracks, [&](const SourceStream& s) {
        return IsForced(s) &&
               (SameLanguage(s.language, soundLanguage) || LanguageKey(s.language).empty());
    });
    return Lowest(forced, [](const SourceStream& s) { return LanguageKey(s.language).empty(); });
}

} // namespace

StreamChoice ChooseStreams(const SourceSurvey& survey, const StreamWishes& wishes) {
    StreamChoice choice;
    if (!survey.inputRead || survey.streams.empty()) {
        return choice;
    }
    choice.surveyed = true;
    choice.video = FirstRealPicture(survey);
    const Streams beside = StreamsBesidePicture(survey, choice.video);
    const SourceStream* sound = ChooseSound(beside, wishes);
    if (sound != nullptr) {
        choice.audio = sound->index;
    }
    const TextView soundLanguage = sound != nullptr ? TextView(sound->language) : TextView();
    choice.subtitle = ChooseSubtitleFile(wishes, SameLanguage(soundLanguage, wishes.userLanguage));
    if (!choice.subtitle) {
        if (const SourceStream* track = ChooseSubtitleTrack(beside, soundLanguage, wishes)) {
            choice.subtitle = EmbeddedSubtitles(survey, *track);
        }
    }
    return choice;
}

} // namespace quill
