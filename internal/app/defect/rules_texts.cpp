// The tile rule texts of the defect page in Chinese, English and Korean.
#include "app/defect/rules_texts.hpp"

namespace quev::app::defect {
namespace {

constexpr ui::TextRow kRules[] = {
    {"defect.insp.intervalOn", "使用接受区间（Low / High）", "Use accepted interval (Low / High)",
     "허용 구간 사용 (Low / High)"},
    {"defect.insp.tileStats", "瓦片平均灰度：{tiles} 个瓦片，{min} ~ {max}", "Tile mean GV: {tiles} tiles, {min} ~ {max}",
     "타일 평균 GV: 타일 {tiles}개, {min} ~ {max}"},
    {"defect.col.rule", "规则", "Rule", "규칙"},
    {"defect.rule.short.interval", "区间", "Intv", "구간"},
    {"defect.rule.short.abs", "偏1", "Off1", "오프1"},
    {"defect.rule.short.pct", "偏2", "Off2", "오프2"},
    {"defect.rule.note",
     "除接受区间外，还可以按瓦片平均值检出缺陷：图像被切成 400×400 px 的瓦片，每种材料的像素与同一瓦片内同材料的平均灰度比较。偏移 1 = 绝对值（灰度差），偏移 2 = 百分比；亮和暗各有一个偏移和一个最小连续像素数。偏移为 0 时关闭该极性。",
     "Besides the accepted interval, defects can be detected against the tile mean: the image is cut into 400×400 px "
     "tiles and a material's pixels are compared with the mean GV of the same material inside their tile. Offset 1 = "
     "absolute (GV difference), Offset 2 = percentage; bright and dark each have an offset and a minimum contiguous "
     "pixel count. An offset of 0 disables that polarity.",
     "허용 구간 외에도 타일 평균을 기준으로 결함을 검출할 수 있습니다: 이미지를 400×400 px 타일로 나누고 각 재질의 픽셀을 같은 타일 안 같은 재질의 평균 GV와 비교합니다. 오프셋 1 = 절대값 (GV 차이), 오프셋 2 = 백분율; 밝음과 어두움은 각각 오프셋과 최소 연속 픽셀 수를 가집니다. 오프셋이 0이면 그 극성은 꺼집니다."},
    {"defect.rule.tileSize", "瓦片尺寸 (px)", "Tile size (px)", "타일 크기 (px)"},
    {"defect.rule.smooth", "平滑瓦片平均值（双线性）", "Smooth tile mean (bilinear)", "타일 평균 평활화 (쌍선형)"},
    {"defect.rule.tileNote",
     "瓦片尺寸默认为 400。平滑在相邻瓦片中心之间做双线性插值，消除亮度渐变在瓦片边界留下的台阶；关闭时严格使用瓦片自身的平均值。修改瓦片设置不会重新学习范围。",
     "The tile size defaults to 400. Smoothing interpolates bilinearly between adjacent tile centres, removing the steps "
     "a brightness gradient leaves at tile borders; when off, the tile's own mean is used strictly. Changing the tile "
     "settings does not re-learn the ranges.",
     "타일 크기의 기본값은 400입니다. 평활화는 인접한 타일 중심 사이를 쌍선형으로 보간하여 밝기 기울기가 타일 경계에 남기는 계단을 없앱니다. 끄면 타일 자체의 평균을 그대로 사용합니다. 타일 설정을 바꿔도 범위를 다시 학습하지 않습니다."},
    {"defect.rule.abs.title", "偏移 1（绝对：比瓦片平均值亮/暗多少灰度）",
     "Offset 1 (absolute: how many GV brighter/darker than the tile mean)",
     "오프셋 1 (절대: 타일 평균보다 몇 GV 밝은지/어두운지)"},
    {"defect.rule.pct.title", "偏移 2（百分比：比瓦片平均值亮/暗百分之多少）",
     "Offset 2 (percent: how many % brighter/darker than the tile mean)",
     "오프셋 2 (백분율: 타일 평균보다 몇 % 밝은지/어두운지)"},
    {"defect.rule.enable", "启用", "Enabled", "사용"},
    {"defect.rule.bright", "亮偏移", "Bright offset", "밝음 오프셋"},
    {"defect.rule.dark", "暗偏移", "Dark offset", "어두움 오프셋"},
    {"defect.rule.brightSize", "亮最小像素数", "Bright min pixels", "밝음 최소 픽셀"},
    {"defect.rule.darkSize", "暗最小像素数", "Dark min pixels", "어두움 최소 픽셀"},
    {"defect.rule.offsetNote",
     "亮：像素 > 瓦片平均值 + 亮偏移（偏移 1）或 > 瓦片平均值 × (1 + 亮偏移%)（偏移 2）；暗同理。每条规则和极性按各自的最小像素数过滤连通块；接受的像素合并后作为缺陷报告。",
     "Bright: pixel > tile mean + bright offset (Offset 1) or > tile mean × (1 + bright offset%) (Offset 2); dark "
     "likewise. Each rule and polarity filters its connected blocks by its own minimum pixel count; the accepted pixels "
     "are merged and reported as defects.",
     "밝음: 픽셀 > 타일 평균 + 밝음 오프셋 (오프셋 1) 또는 > 타일 평균 × (1 + 밝음 오프셋%) (오프셋 2); 어두움도 마찬가지입니다. 각 규칙과 극성은 자체 최소 픽셀 수로 연결 블록을 거르며, 받아들인 픽셀을 합쳐 결함으로 보고합니다."},
};

}  // namespace

std::span<const ui::TextRow> ruleTexts() { return kRules; }

}  // namespace quev::app::defect
