#include "core/Languages.h"

#include "core/Ascii.h"

#include <cstddef>

namespace quill {

namespace {

// Every ISO 639-1 code with the ISO 639-2/T code of its language ("de-deu"), in the order of
// the two-letter codes; each entry is followed by a blank.
constexpr TextView TwoLetterCodes =
    u"aa-aar ab-abk ae-ave af-afr ak-aka am-amh an-arg ar-ara as-asm av-ava ay-aym az-aze ba-bak "
    u"be-bel bg-bul bh-bih bi-bis bm-bam bn-ben bo-bod br-bre bs-bos ca-cat ce-che ch-cha co-cos "
    u"cr-cre cs-ces cu-chu cv-chv cy-cym da-dan de-deu dv-div dz-dzo ee-ewe el-ell en-eng eo-epo "
    u"es-spa et-est eu-eus fa-fas ff-ful fi-fin fj-fij fo-fao fr-fra fy-fry ga-gle gd-gla gl-glg "
    u"gn-grn gu-guj gv-glv ha-hau he-heb hi-hin ho-hmo hr-hrv ht-hat hu-hun hy-hye hz-her ia-ina "
    u"id-ind ie-ile ig-ibo ii-iii ik-ipk io-ido is-isl it-ita iu-iku ja-jpn jv-jav ka-kat kg-kon "
    u"ki-kik kj-kua kk-kaz kl-kal km-khm kn-kan ko-kor kr-kau ks-kas ku-kur kv-kom kw-cor ky-kir "
    u"la-lat lb-ltz lg-lug li-lim ln-lin lo-lao lt-lit lu-lub lv-lav mg-mlg mh-mah mi-mri mk-mkd "
    u"ml-mal mn-mon mr-mar ms-msa mt-mlt my-mya na-nau nb-nob nd-nde ne-nep ng-ndo nl-nld nn-nno "
    u"no-nor nr-nbl nv-nav ny-nya oc-oci oj-oji om-orm or-ori os-oss pa-pan pi-pli pl-pol ps-pus "
    u"pt-por qu-que rm-roh rn-run ro-ron ru-rus rw-kin sa-san sc-srd sd-snd se-sme sg-sag si-sin "
    u"sk-slk sl-slv sm-smo sn-sna so-som sq-sqi sr-srp ss-ssw st-sot su-sun sv-swe sw-swa ta-tam "
    u"te-tel tg-tgk th-tha ti-tir tk-tuk tl-tgl tn-tsn to-ton tr-tur ts-tso tt-tat tw-twi ty-tah "
    u"ug-uig uk-ukr ur-urd uz-uzb ve-ven vi-vie vo-vol wa-wln wo-wol xh-xho yi-yid yo-yor za-zha "
    u"zh-zho zu-zul ";

// The ISO 639-2/B codes that differ from the /T codes, each with its /T code ("ger-deu"), in
// the order of the /B codes; each entry is followed by a blank.
constexpr TextView BibliographicCodes =
    u"alb-sqi arm-hye baq-eus bur-mya chi-zho cze-ces dut-nld fre-fra geo-kat ger-deu gre-ell "
    u"ice-isl mac-mkd mao-mri may-msa per-fas rum-ron slo-slk tib-bod wel-cym ";

// Every ISO 639-2 code, /T and /B alike, in alphabetical order; each is followed by a blank.
constexpr TextView ThreeLetterCodes =
    u"aar abk ace ach ada ady afa afh afr ain aka akk alb ale alg alt amh ang anp apa ara arc arg "
    u"arm arn arp art arw asm ast ath aus ava ave awa aym aze bad bai bak bal bam ban baq bas bat "
    u"bej bel bem ben ber bho bih bik bin bis bla bnt bod bos bra bre btk bua bug bul bur byn cad "
    u"cai car cat cau ceb cel ces cha chb che chg chi chk chm chn cho chp chr chu chv chy cmc cnr "
    u"cop cor cos cpe cpf cpp cre crh crp csb cus cym cze dak dan dar day del den deu dgr din div "
    u"doi dra dsb dua dum dut dyu dzo efi egy eka ell elx eng enm epo est eus ewe ewo fan fao fas "
    u"fat fij fil fin fiu fon fra fre frm fro frr frs fry ful fur gaa gay gba gem geo ger gez gil "
    u"gla gle glg glv gmh goh gon gor got grb grc gre grn gsw guj gwi hai hat hau haw heb her hil "
    u"him hin hit hmn hmo hrv hsb hun hup hye iba ibo ice ido iii ijo iku ile ilo ina inc ind ine "
    u"inh ipk ira iro isl ita jav jbo jpn jpr jrb kaa kab kac kal kam kan kar kas kat kau kaw kaz "
    u"kbd kha khi khm kho kik kin kir kmb kok kom kon kor kos kpe krc krl kro kru kua kum kur kut "
    u"lad lah lam lao lat lav lez lim lin lit lol loz ltz lua lub lug lui lun luo lus mac mad mag "
    u"mah mai mak mal man mao map mar mas may mdf mdr men mga mic min mis mkd mkh mlg mlt mnc mni "
    u"mno moh mon mos mri msa mul mun mus mwl mwr mya myn myv nah nai nap nau nav nbl nde ndo nds "
    u"nep new nia nic niu nld nno nob nog non nor nqo nso nub nwc nya nym nyn nyo nzi oci oji ori "
    u"orm osa oss ota oto paa pag pal pam pan pap pau peo per phi phn pli pol pon por pra pro pus "
    u"que raj rap rar roa roh rom ron rum run rup rus sad sag sah sai sal sam san sas sat scn sco "
    u"sel sem sga sgn shn sid sin sio sit sla slk slo slv sma sme smi smj smn smo sms sna snd snk "
    u"sog som son sot spa sqi srd srn srp srr ssa ssw suk sun sus sux swa swe syc syr tah tai tam "
    u"tat tel tem ter tet tgk tgl tha tib tig tir tiv tkl tlh tli tmh tog ton tpi tsi tsn tso tuk "
    u"tum tup tur tut tvl twi tyv udm uga uig ukr umb und urd uzb vai ven vie vol vot wak wal war "
    u"was wel wen wln wol xal xho yao yap yid yor ypk zap zbl zen zgh zha zho znd zul zun zxx zza ";

// Codes that name the same language as another one today.
constexpr TextView LaterCodes = u"iw-heb in-ind ji-yid jw-jav mo-ron mol-ron scc-srp scr-hrv "
                                u"nob-nor nno-nor ";

// The code's first part, before any region or script, in lower case.
Text FirstPart(TextView code) {
    Text part;
    for (const char16_t c : code.substr(0, code.find_first_of(u"-_"))) {
        part.push_back(AsciiLower(c));
    }
    return part;
}

bool AllLetters(TextView text) {
    for (const char16_t c : text) {
        if (!IsAsciiLetter(c)) {
            return false;
        }
    }
    return true;
}

// In a table of blank-ended "from-to" entries: the "to" of the entry whose "from" is `code`.
Text Translated(TextView table, TextView code) {
    std::size_t start = 0;
    while (start < table.size()) {
        const std::size_t end = table.find(u' ', start);
        const TextView entry = table.substr(start, end - start);
        const std::size_t dash = entry.find(u'-');
        if (entry.substr(0, dash) == code) {
            return Text(entry.substr(dash + 1));
        }
        start = end + 1;
    }
    return Text();
}

// Whether a blank-ended list of three-letter codes holds `code`.
bool Listed(TextView list, TextView code) {
    for (std::size_t at = 0; at + 3 <= list.size(); at += 4) {
        if (list.substr(at, 3) == code) {
            return true;
        }
    }
    return false;
}

} // namespace

Text LanguageKey(TextView code) {
    Text key = FirstPart(code);
    if (key == u"und") {
        return Text();
    }
    if (AllLetters(key)) {
        const TextView table = key.size() == 2 ? TwoLetterCodes : BibliographicCodes;
        if (Text standard = Translated(table, key); !standard.empty()) {
            key = standard;
        }
        if (Text later = Translated(LaterCodes, key); !later.empty()) {
            key = later;
        }
    }
    return key;
}

bool SameLanguage(TextView a, TextView b) {
    const Text key = LanguageKey(a);
    return !key.empty() && key == LanguageKey(b);
}

bool IsLanguageCode(TextView text) {
    const Text part = FirstPart(text);
    if (part.empty() || !AllLetters(part)) {
        return false;
    }
    return part.size() == 2 ? !Translated(TwoLetterCodes, part).empty()
                            : part.size() == 3 && Listed(ThreeLetterCodes, part);
}

} // namespace quill
