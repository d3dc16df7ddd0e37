// The alignment bench's texts in Chinese, English and Korean: the page's table and the table of
// its verdict, per-box results and views.
#include "app/align/bench_texts.hpp"

namespace quev::app::align {
namespace {

constexpr ui::TextRow kBench[] = {
    {"align.section.source", "图像源", "Source", "소스"},
    {"align.source.median", "MEDIAN 原图", "MEDIAN original", "MEDIAN 원본"},
    {"align.source.light", "当前光照渲染", "Current lighting render", "현재 조명 렌더"},
    {"align.template", "模板", "Template", "템플릿"},
    {"align.template.design", "设计图（仅形状）", "Design picture (shape only)", "설계도 (형상만)"},
    {"align.template.image", "与图像源相同（旧）", "Same as source (old)", "소스와 동일 (이전 방식)"},
    {"align.template.designNote",
     "ROI 模板取自由设计材质层生成的设想图：没有真实纹理和噪声，匹配只能依靠形状，与机台上一样。",
     "ROI templates are cut from an imagined picture made from the design material layers: no real texture or "
     "noise, matching can only use shapes, like on the machine.",
     "ROI 템플릿은 설계 재질 레이어로 만든 가상 이미지에서 잘라냅니다. 실제 질감과 노이즈가 없어 장비에서처럼 "
     "형상만으로 매칭합니다."},
    {"align.template.imageNote", "模板与输入是同一张图（仅经过变形），任何 ROI 都能完美匹配；仅供对比。",
     "Template and input are the same picture (only warped), so any ROI matches perfectly; for comparison only.",
     "템플릿과 입력이 같은 이미지(변형만 됨)이므로 모든 ROI가 완벽하게 매칭됩니다. 비교용입니다."},
    {"align.template.registered",
     "设计图已配准到图像源：整体偏移 ({dx}, {dy}) px，旋转 {deg}°（设计层与真实图像之间的固有差异）。",
     "The design picture was registered to the source: overall shift ({dx}, {dy}) px, rotation {deg}° (the "
     "inherent difference between design layers and the real picture).",
     "설계도를 소스에 정합했습니다: 전체 이동 ({dx}, {dy}) px, 회전 {deg}° (설계 레이어와 실제 이미지의 고유 "
     "차이)."},
    {"align.template.unregistered",
     "设计图无法配准到图像源（可用窗口太少），因此 ROI 位置带有设计层与真实图像之间的固有偏移。",
     "The design picture could not be registered to the source (too few usable windows), so ROI positions carry "
     "the inherent offset between the design layers and the real picture.",
     "설계도를 소스에 정합할 수 없어(사용 가능한 창이 너무 적음) ROI 위치에 설계 레이어와 실제 이미지의 고유 "
     "오프셋이 남아 있습니다."},
    {"align.section.warp", "错位", "Misalignment", "위치 어긋남"},
    {"align.param.tx", "tx", "tx", "tx"},
    {"align.param.ty", "ty", "ty", "ty"},
    {"align.param.theta", "旋转°", "Rotation°", "회전°"},
    {"align.param.scale", "缩放", "Scale", "배율"},
    {"align.param.shearX", "剪切 X", "Shear X", "전단 X"},
    {"align.param.shearY", "剪切 Y", "Shear Y", "전단 Y"},
    {"align.param.bendAmplitude", "弯曲幅度", "Bend amplitude", "굽힘 진폭"},
    {"align.param.bendWavelength", "弯曲波长", "Bend wavelength", "굽힘 파장"},
    {"align.param.blurSigma", "模糊 σ", "Blur σ", "흐림 σ"},
    {"align.param.noiseSigma", "噪声 σ", "Noise σ", "노이즈 σ"},
    {"align.param.gain", "增益", "Gain", "게인"},
    {"align.param.offset", "偏移", "Offset", "오프셋"},
    {"align.param.gradient", "光照梯度", "Lighting gradient", "조명 기울기"},
    {"align.param.seed", "种子", "Seed", "시드"},
    {"align.resetAll", "全部重置", "Reset All", "모두 초기화"},
    {"align.section.occlusion", "遮挡", "Occlusion", "가림"},
    {"align.occlusion.draw", "绘制遮挡（拖框）", "Draw occlusion (drag box)", "가림 그리기 (상자 드래그)"},
    {"align.occlusion.hint", "在模板视图上拖框以添加遮挡", "Drag a box on the template view to add an occlusion",
     "템플릿 보기에서 상자를 드래그하여 가림을 추가하십시오"},
    {"align.occlusion.fill", "填充值", "Fill value", "채움 값"},
    {"align.occlusion.empty", "还没有遮挡。", "No occlusions yet.", "아직 가림이 없습니다."},
    {"align.occlusion.delete", "删除", "Delete", "삭제"},
    {"align.section.match", "匹配参数", "Matching Parameters", "매칭 파라미터"},
    {"align.match.searchRadius", "搜索范围", "Search range", "검색 범위"},
    {"align.match.pyramid1", "金字塔 1", "Pyramid 1", "피라미드 1"},
    {"align.match.pyramid2", "金字塔 2", "Pyramid 2", "피라미드 2"},
    {"align.match.pyramid4", "金字塔 4", "Pyramid 4", "피라미드 4"},
    {"align.match.pyramid8", "金字塔 8", "Pyramid 8", "피라미드 8"},
    {"align.match.minNcc", "最小 NCC", "Min NCC", "최소 NCC"},
    {"align.match.minUniqueness", "最小唯一性", "Min uniqueness", "최소 고유성"},
    {"align.match.ransac", "RANSAC 阈值", "RANSAC threshold", "RANSAC 임계값"},
    {"align.match.okResidual", "OK 残差", "OK residual", "OK 잔차"},
    {"align.match.ngResidual", "NG 残差", "NG residual", "NG 잔차"},
    {"align.section.roi", "ROI", "ROI", "ROI"},
    {"align.roi.restore", "恢复机台锚点", "Restore machine anchors", "장비 앵커 복원"},
    {"align.roi.new", "新建 ROI（拖框）", "New ROI (drag box)", "새 ROI (상자 드래그)"},
    {"align.roi.newHint", "在模板视图上拖框以新建 ROI", "Drag a box on the template view to create an ROI",
     "템플릿 보기에서 상자를 드래그하여 ROI를 만드십시오"},
    {"align.roi.select", "选择/移动", "Select/Move", "선택/이동"},
    {"align.roi.selectHint", "拖动 ROI 可移动，按 Delete 删除选中的 ROI",
     "Drag an ROI to move it, press Delete to remove the selected one",
     "ROI를 드래그하여 이동하고 Delete를 눌러 선택한 ROI를 삭제하십시오"},
    {"align.roi.empty", "还没有 ROI。", "No ROIs yet.", "아직 ROI가 없습니다."},
    {"align.section.action", "运行", "Run", "실행"},
    {"align.action.generate", "生成输入图", "Generate input image", "입력 이미지 생성"},
    {"align.action.run", "运行对位", "Run alignment", "정렬 실행"},
    {"align.action.autoRun", "参数变化时自动运行", "Auto run on parameter change", "파라미터 변경 시 자동 실행"},
    {"align.view.template", "模板", "Template", "템플릿"},
    {"align.view.input", "输入", "Input", "입력"},
    {"align.view.diff", "差异", "Difference", "차이"},
    {"align.section.verdict", "判定", "Verdict", "판정"},
    {"align.section.ncc", "NCC 曲面", "NCC Surface", "NCC 곡면"},
    {"align.result.empty", "尚未运行对位。", "Alignment has not been run yet.", "아직 정렬을 실행하지 않았습니다."},
    {"align.result.fitFailed", "失败", "Failed", "실패"},
    {"align.result.fit", "拟合", "Fit", "피팅"},
    {"align.result.truthMean", "真值误差均值", "Mean truth error", "참값 오차 평균"},
    {"align.result.truthMax", "真值误差最大值", "Max truth error", "참값 오차 최대"},
    {"align.result.residualRms", "内点残差 RMS", "Inlier residual RMS", "인라이어 잔차 RMS"},
    {"align.result.meanNcc", "平均 NCC", "Mean NCC", "평균 NCC"},
    {"align.result.elapsed", "耗时", "Elapsed", "소요 시간"},
    {"align.col.roi", "ROI", "ROI", "ROI"},
    {"align.col.ncc", "NCC", "NCC", "NCC"},
    {"align.col.uniqueness", "唯一性", "Uniqueness", "고유성"},
    {"align.col.located", "已定位", "Located", "위치 찾음"},
    {"align.col.residual", "残差", "Residual", "잔차"},
    {"align.col.reason", "原因", "Reason", "원인"},
    {"align.yes", "是", "Yes", "예"},
    {"align.no", "否", "No", "아니요"},
    {"align.needRois", "至少需要 2 个 ROI", "At least 2 ROIs are required", "ROI가 2개 이상 필요합니다"},
    {"align.currentGray", "当前灰度", "Current grey", "현재 그레이"},
    {"align.reason.too-few-located", "只定位到 {n} 个 ROI，至少需要 2 个",
     "Only {n} ROIs were located, at least 2 are required", "ROI를 {n}개만 찾았습니다. 2개 이상 필요합니다"},
    {"align.reason.no-fit", "无法拟合相似变换", "Could not fit a similarity transform", "유사 변환을 피팅할 수 없습니다"},
    {"align.reason.residual-high", "内点残差 RMS {rms}px 超过 NG 阈值 {th}px",
     "Inlier residual RMS {rms}px exceeds the NG threshold {th}px",
     "인라이어 잔차 RMS {rms}px가 NG 임계값 {th}px를 넘습니다"},
    {"align.reason.outlier", "有已定位的 ROI 被判为离群点", "A located ROI was classified as an outlier",
     "위치를 찾은 ROI가 이상점으로 분류되었습니다"},
    {"align.reason.ambiguous", "有 ROI 唯一性不足，可能是重复纹理",
     "An ROI has insufficient uniqueness, possibly a repeated texture",
     "고유성이 부족한 ROI가 있습니다. 반복 질감일 수 있습니다"},
    {"align.reason.residual-warn", "内点残差 RMS {rms}px 超过 OK 阈值 {th}px",
     "Inlier residual RMS {rms}px exceeds the OK threshold {th}px",
     "인라이어 잔차 RMS {rms}px가 OK 임계값 {th}px를 넘습니다"},
    {"align.reason.roi-missing", "部分 ROI 未定位", "Some ROIs were not located", "일부 ROI를 찾지 못했습니다"},
    {"align.match.out-of-range", "超出范围", "Out of range", "범위 밖"},
    {"align.match.flat", "纹理平坦", "Flat texture", "평탄한 질감"},
    {"align.match.low-ncc", "NCC 过低", "NCC too low", "NCC가 너무 낮음"},
    {"align.run", "运行", "Run", "실행"},
    {"align.autoRun", "自动运行", "Auto run", "자동 실행"},
    {"align.view", "视图", "View", "보기"},
    {"align.workScale", "工作比例", "Working scale", "작업 배율"},
    {"align.match.pyramid", "金字塔", "Pyramid", "피라미드"},
    {"tab.align", "对位试验台", "Align bench", "정렬 시험대"},
};

constexpr ui::TextRow kView[] = {
    {"align.banner.ok", "OK  已对位", "OK  aligned", "OK  정렬됨"},
    {"align.banner.manual", "MANUAL  需人工确认", "MANUAL  check by hand", "MANUAL  수동 확인 필요"},
    {"align.banner.ng", "NG  对位失败", "NG  alignment failed", "NG  정렬 실패"},
    {"align.level.ok", "OK", "OK", "OK"},
    {"align.level.manual", "MANUAL", "MANUAL", "MANUAL"},
    {"align.level.ng", "NG", "NG", "NG"},
    {"align.result.stale", "参数已改变；下面是上一次运行的结果。请重新运行。",
     "Parameters changed; the results below are from the previous run. Run again.",
     "파라미터가 바뀌었습니다. 아래는 이전 실행의 결과입니다. 다시 실행하십시오."},
    {"align.result.running", "正在重新计算；下面仍是上一次的结果。",
     "Recalculating; the results below are still the previous ones.",
     "다시 계산하는 중입니다. 아래는 아직 이전 결과입니다."},
    {"align.truth.title", "与真值对比", "Check against ground truth", "참값과 비교"},
    {"align.truth.none", "没有拟合结果，无法与真值比较。", "No fit, so there is nothing to compare with the truth.",
     "피팅 결과가 없어 참값과 비교할 수 없습니다."},
    {"align.truth.correct", "判定正确：最大真值误差 {err} px 意味着 {truth}；算法判为 {verdict}。",
     "Correct verdict: max truth error {err} px means {truth}; the algorithm said {verdict}.",
     "판정 정확: 최대 참값 오차 {err} px는 {truth}에 해당하며 알고리즘은 {verdict}로 판정했습니다."},
    {"align.truth.missed", "漏判：最大真值误差 {err} px 超过 OK 阈值 {ok} px，算法却判为 {verdict}。",
     "Missed: max truth error {err} px exceeds the OK threshold {ok} px, yet the algorithm said {verdict}.",
     "놓침: 최대 참값 오차 {err} px가 OK 임계값 {ok} px를 넘는데도 알고리즘은 {verdict}로 판정했습니다."},
    {"align.truth.false-alarm", "误报：最大真值误差只有 {err} px（在 OK 阈值 {ok} px 之内），算法却判为 {verdict}。",
     "False alarm: max truth error is only {err} px (within the OK threshold {ok} px), yet the algorithm said "
     "{verdict}.",
     "오경보: 최대 참값 오차가 {err} px(OK 임계값 {ok} px 이내)에 불과한데도 알고리즘은 {verdict}로 "
     "판정했습니다."},
    {"align.truth.strict", "过严：最大真值误差 {err} px 只需人工确认，算法却判为 {verdict}。",
     "Too strict: max truth error {err} px only needs a manual check, but the algorithm said {verdict}.",
     "너무 엄격함: 최대 참값 오차 {err} px는 수동 확인이면 충분한데 알고리즘은 {verdict}로 판정했습니다."},
    {"align.truth.cautious", "谨慎：最大真值误差 {err} px 意味着 {truth}；算法要求人工确认。",
     "Cautious: max truth error {err} px means {truth}; the algorithm asked for a manual check.",
     "신중함: 최대 참값 오차 {err} px는 {truth}에 해당하며 알고리즘은 수동 확인을 요청했습니다."},
    {"align.pose.item", "项目", "Item", "항목"},
    {"align.pose.set", "设定", "Set", "설정"},
    {"align.pose.measured", "测得", "Measured", "측정"},
    {"align.pose.delta", "差值", "Diff", "차이"},
    {"align.pose.shiftX", "中心偏移 X (px)", "Centre shift X (px)", "중심 이동 X (px)"},
    {"align.pose.shiftY", "中心偏移 Y (px)", "Centre shift Y (px)", "중심 이동 Y (px)"},
    {"align.pose.theta", "旋转 (°)", "Rotation (°)", "회전 (°)"},
    {"align.pose.scale", "缩放", "Scale", "배율"},
    {"align.result.modelNote", "有剪切、翘起或弯曲时，相似变换无法完全描述变形；真值误差包含了这部分模型误差。",
     "With shear, lift or bend a similarity transform cannot describe the warp completely; the truth error "
     "includes that model error.",
     "전단, 들뜸 또는 굽힘이 있으면 유사 변환으로 변형을 완전히 설명할 수 없습니다. 참값 오차에는 그 모델 "
     "오차가 포함됩니다."},
    {"align.result.thresholds", "阈值（全分辨率像素）：OK ≤ {ok}，NG > {ng}",
     "Thresholds (full-resolution pixels): OK ≤ {ok}, NG > {ng}", "임계값 (전체 해상도 픽셀): OK ≤ {ok}, NG > {ng}"},
    {"align.gain.label", "整图灰度差，对位前 → 对位后", "Whole-image grey difference, before → after",
     "전체 이미지 그레이 차이, 정렬 전 → 정렬 후"},
    {"align.gain.note",
     "图像源（未变形的真实图像；使用图像模板时即模板本身）与图像之间的平均 |灰度差|，只统计有数据的像素，"
     "不含遮挡；越小越好。噪声、光照以及相似变换无法描述的翘起会让它保持在 0 以上。",
     "Mean |source − image| grey difference (source = the un-warped real picture, the template itself with the "
     "image template) over the pixels that have data, occlusions left out; smaller is better. Noise, lighting and "
     "lift that a similarity cannot describe keep it above 0.",
     "소스(변형되지 않은 실제 이미지, 이미지 템플릿이면 템플릿 자체)와 이미지 사이의 평균 |그레이 차이|로, "
     "데이터가 있는 픽셀만 세고 가림은 제외합니다. 작을수록 좋습니다. 노이즈, 조명, 유사 변환으로 설명할 수 "
     "없는 들뜸 때문에 0보다 큽니다."},
    {"align.check.label", "对位后剩余局部偏移，最大 / RMS", "Remaining local shift after aligning, max / rms",
     "정렬 후 남은 국부 이동, 최대 / RMS"},
    {"align.check.note",
     "把未变形的图像源（不是设计图）切成 {total} 个窗口，在对位后的图像中重新搜索每个窗口（找到 {n} 个）；"
     "这是每个窗口仍然偏离的距离。颜色按 OK/NG 阈值（OK ≤ {ok} px）。ROI 残差只看 ROI，这里看整张图。",
     "The un-warped source picture (not the design picture) is cut into {total} windows and each is searched "
     "again in the aligned image ({n} found); this is how far each one is still off. Colour by the OK/NG "
     "thresholds (OK ≤ {ok} px). The ROI residual only looks at the ROIs, this looks at the whole picture.",
     "변형되지 않은 소스 이미지(설계도가 아님)를 {total}개 창으로 나누어 정렬된 이미지에서 각각 다시 "
     "검색합니다({n}개 찾음). 각 창이 아직 얼마나 어긋나 있는지를 보여 줍니다. 색은 OK/NG 임계값(OK ≤ {ok} px)을 "
     "따릅니다. ROI 잔차는 ROI만 보고, 이것은 전체 이미지를 봅니다."},
    {"align.check.none", "对位后的图像没有可用于检查的窗口（太小、没有数据或纹理太少）。",
     "The aligned image has no window to check with (too small, no data or too little texture).",
     "정렬된 이미지에 검사할 창이 없습니다 (너무 작거나, 데이터가 없거나, 질감이 너무 적음)."},
    {"align.view.overlay", "叠加（模板红 / 输入青）", "Overlay (template red / input cyan)",
     "겹쳐 보기 (템플릿 빨강 / 입력 청록)"},
    {"align.view.aligned", "对位后（算法结果）", "Aligned (algorithm result)", "정렬 후 (알고리즘 결과)"},
    {"align.view.alignedOverlay", "对位后叠加（模板红 / 对位后青）", "Aligned overlay (template red / aligned cyan)",
     "정렬 후 겹쳐 보기 (템플릿 빨강 / 정렬 후 청록)"},
    {"align.view.alignedDiff", "对位后差异", "Aligned difference", "정렬 후 차이"},
    {"align.view.noFit",
     "没有可显示的对位结果：请先运行对位（修改参数或遮挡后需重新运行）；定位到的 ROI 少于 2 个时没有拟合。",
     "No alignment result to show: run the alignment first (again after changing parameters or occlusions); there "
     "is no fit when fewer than 2 ROIs were located.",
     "표시할 정렬 결과가 없습니다. 먼저 정렬을 실행하십시오 (파라미터나 가림을 바꾼 뒤에는 다시). 찾은 ROI가 "
     "2개 미만이면 피팅이 없습니다."},
    {"align.view.alignedNote",
     "对位后的图像是用算法自己拟合的相似变换把输入重采样到模板网格上得到的；不使用你设定的错位。没有数据的边缘"
     "为黑色（差异视图中为蓝色），遮挡不参与比较。匹配越好，叠加越灰，差异越暗。",
     "The aligned image is the input resampled onto the template grid with the similarity transform the algorithm "
     "fitted itself; the misalignment you set is not used. Edges without data are black (blue in the difference "
     "view) and occlusions are left out of the comparison. The better the match, the greyer the overlay and the "
     "darker the difference.",
     "정렬된 이미지는 알고리즘이 직접 피팅한 유사 변환으로 입력을 템플릿 격자에 다시 샘플링한 것입니다. 설정한 "
     "어긋남은 사용하지 않습니다. 데이터가 없는 가장자리는 검정(차이 보기에서는 파랑)이고 가림은 비교에서 "
     "제외됩니다. 잘 맞을수록 겹쳐 보기는 회색에 가깝고 차이는 어둡습니다."},
    {"align.view.gotoWorst", "放大到剩余偏移最大处", "Zoom to the largest remaining shift", "남은 이동이 가장 큰 곳 확대"},
    {"align.view.noData", "无数据", "no data", "데이터 없음"},
    {"align.section.misalign", "错位（位置）", "Misalignment (position)", "위치 어긋남"},
    {"align.section.lift", "翘起与变形", "Lift & deformation", "들뜸 및 변형"},
    {"align.section.photo", "成像（光度）", "Imaging (photometric)", "촬상 (광도)"},
    {"align.section.roiResult", "各 ROI 结果", "Per-ROI results", "ROI별 결과"},
    {"align.match.minOverlap", "最小重叠", "Min overlap", "최소 겹침"},
    {"align.match.minOverlapNote",
     "匹配窗口至少要有多大比例落在图像内。图像移动后，边缘处 ROI 的真实窗口会伸出图像：不低于这个比例时只匹配"
     "图像内的部分；1 = 窗口必须完全在图像内（旧行为）。",
     "Smallest share of the matching window that must lie inside the image. After the image moves, the true "
     "window of a ROI at the border sticks out: down to this share only the part inside is matched; 1 = the window "
     "must be completely inside (the old behaviour).",
     "매칭 창 중 이미지 안에 있어야 하는 최소 비율입니다. 이미지가 움직이면 가장자리 ROI의 실제 창이 이미지 "
     "밖으로 나갑니다. 이 비율까지는 안쪽 부분만 매칭합니다. 1 = 창이 완전히 안에 있어야 함 (이전 동작)."},
    {"align.match.slow",
     "按当前金字塔和搜索范围，一次运行约需 {sec} 秒（粗略估计）。金字塔 1 会在全分辨率下搜索每个像素；建议使用"
     "金字塔 4。",
     "With this pyramid and search radius one run takes about {sec} s (rough estimate). Pyramid 1 searches every "
     "pixel at full resolution; pyramid 4 is recommended.",
     "현재 피라미드와 검색 범위로는 한 번 실행에 약 {sec}초가 걸립니다 (대략적인 추정). 피라미드 1은 전체 "
     "해상도에서 모든 픽셀을 검색합니다. 피라미드 4를 권장합니다."},
    {"align.detail.outlier", "{name}（偏离拟合 {dev} px，限值 {th} px）", "{name} ({dev} px off the fit, limit {th} px)",
     "{name} (피팅에서 {dev} px 벗어남, 한계 {th} px)"},
    {"align.detail.ambiguous", "{name}（唯一性 {u}，最小 {min}）", "{name} (uniqueness {u}, minimum {min})",
     "{name} (고유성 {u}, 최소 {min})"},
    {"align.detail.missing", "{name}（{why}）", "{name} ({why})", "{name} ({why})"},
    {"align.col.match", "匹配误差", "Match error", "매칭 오차"},
    {"align.col.truth", "对位误差", "Align error", "정렬 오차"},
    {"align.col.status", "状态", "Status", "상태"},
    {"align.status.inlier", "内点", "inlier", "인라이어"},
    {"align.status.outlier", "离群", "outlier", "이상점"},
    {"align.col.explain",
     "匹配误差：该 ROI 自己匹配到的位置与真实位置的距离。对位误差：整体拟合把该 ROI 放到的位置与真实位置的距离"
     "（机台使用的是这个）。离群点的匹配误差大，但对位误差小。",
     "Match error: how far the position this ROI matched on its own is from the true position. Align error: how "
     "far the overall fit puts this ROI from the true position (what the machine uses). An outlier has a large "
     "match error but a small align error.",
     "매칭 오차: 이 ROI가 단독으로 매칭한 위치가 실제 위치에서 떨어진 거리. 정렬 오차: 전체 피팅이 이 ROI를 "
     "놓은 위치가 실제 위치에서 떨어진 거리 (장비가 사용하는 값). 이상점은 매칭 오차가 크지만 정렬 오차는 "
     "작습니다."},
    {"align.notes.title", "各 ROI 诊断", "Per-ROI diagnosis", "ROI별 진단"},
    {"align.note.missing", "{name}：未定位（{why}，NCC {ncc}）。", "{name}: not located ({why}, NCC {ncc}).",
     "{name}: 찾지 못함 ({why}, NCC {ncc})."},
    {"align.note.outlier", "{name}：离群点，其匹配位置距整体拟合 {dev} px（限值 {th} px）。",
     "{name}: outlier, its match is {dev} px away from the overall fit (limit {th} px).",
     "{name}: 이상점, 매칭 위치가 전체 피팅에서 {dev} px 떨어져 있습니다 (한계 {th} px)."},
    {"align.cause.overhang",
     "真实窗口伸出图像 {px} px（占面积 {out}%）；只匹配图像内的部分（最小重叠 {min}%）",
     "the true window sticks out of the image by {px} px ({out}% of its area); only the part inside is matched "
     "(minimum overlap {min}%)",
     "실제 창이 이미지 밖으로 {px} px 나가 있습니다 (면적의 {out}%). 안쪽 부분만 매칭합니다 (최소 겹침 {min}%)"},
    {"align.cause.tooFarOut",
     "真实窗口只有 {in}% 在图像内，低于最小重叠 {min}%，因此无法匹配真实位置，匹配停在图像边缘（伸出 {px} px）",
     "only {in}% of the true window is inside the image, below the minimum overlap {min}%, so the true position "
     "cannot be matched and the match stops at the image edge (sticks out {px} px)",
     "실제 창의 {in}%만 이미지 안에 있어 최소 겹침 {min}%보다 작으므로 실제 위치를 매칭할 수 없고 매칭이 "
     "이미지 가장자리에서 멈춥니다 ({px} px 나감)"},
    {"align.cause.occluded", "窗口有 {pct}% 被遮挡覆盖", "{pct}% of the window is covered by an occlusion",
     "창의 {pct}%가 가림에 덮여 있습니다"},
    {"align.colon", "：", ": ", ": "},
    {"align.sep", "；", "; ", "; "},
    {"align.end", "。", ".", "."},
    {"align.legend.design", "设计位置", "Design position", "설계 위치"},
    {"align.legend.truth", "真实位置（变形后）", "True position (warped)", "실제 위치 (변형 후)"},
    {"align.legend.found", "对位结果（拟合；颜色 = 真值误差）", "Alignment result (fit; colour = truth error)",
     "정렬 결과 (피팅, 색 = 참값 오차)"},
    {"align.legend.match", "匹配点（绿色已定位，红色失败）", "Match point (green located, red failed)",
     "매칭점 (초록 찾음, 빨강 실패)"},
    {"align.legend.shift", "实际偏移", "Actual shift", "실제 이동"},
    {"align.legend.alignedTruth", "真实位置（撤销拟合变换后）", "True position (after undoing the fitted transform)",
     "실제 위치 (피팅 변환을 되돌린 후)"},
    {"align.legend.rest", "剩余偏移（颜色 = 真值误差）", "Remaining offset (colour = truth error)",
     "남은 오프셋 (색 = 참값 오차)"},
    {"align.check.worst", "最大剩余偏移 {px} px", "Largest remaining shift {px} px", "가장 큰 남은 이동 {px} px"},
};

}  // namespace

std::span<const ui::TextRow> benchTexts() { return kBench; }
std::span<const ui::TextRow> benchViewTexts() { return kView; }

}  // namespace quev::app::align
