// The texts of the virtual product section in Chinese, English and Korean.
#include "app/defect/defect_texts.hpp"

namespace quev::app::defect {
namespace {

constexpr ui::TextRow kVirtual[] = {
    {"defect.section.virtual", "虚拟产品", "Virtual product", "가상 제품"},
    {"defect.virtual.note",
     "MEDIAN 是多块良品板的中值，过于平滑。虚拟良品在其上叠加像素级的表面不均匀（约 2 µm/像素；再好的表面工艺也不可能完全均匀），所有页面共用。纹理强度为 0 即理想的均匀样品。",
     "MEDIAN is the median of several good boards and is too smooth. The virtual good unit adds pixel-scale surface "
     "non-uniformity on top of it (about 2 µm/pixel; even the best surface process cannot be perfectly uniform), "
     "shared by every page. A texture strength of 0 is an ideal uniform sample.",
     "MEDIAN은 여러 양품 보드의 중앙값이라 너무 매끄럽습니다. 가상 양품은 그 위에 픽셀 단위의 표면 불균일(약 2 µm/픽셀; "
     "아무리 좋은 표면 공정도 완전히 균일할 수는 없음)을 더하며 모든 페이지가 함께 씁니다. 텍스처 강도 0은 이상적인 균일 "
     "샘플입니다."},
    {"defect.virtual.enable", "启用虚拟良品", "Enable virtual good unit", "가상 양품 사용"},
    {"defect.virtual.strength", "纹理强度", "Texture strength", "텍스처 강도"},
    {"defect.virtual.seed", "纹理种子", "Texture seed", "텍스처 시드"},
    {"defect.virtual.length", "相关长度倍率", "Correlation length scale", "상관 길이 배율"},
    {"defect.virtual.newBoard", "换一块板", "New board", "새 보드"},
    {"defect.virtual.reset", "重置", "Reset", "초기화"},
    {"defect.virtual.autoCount", "默认缺陷数量", "Default defect count", "기본 결함 개수"},
    {"defect.virtual.autoSeed", "默认缺陷种子", "Default defect seed", "기본 결함 시드"},
    {"defect.virtual.autoRegen", "重新生成默认缺陷", "Regenerate default defects", "기본 결함 다시 생성"},
    {"defect.virtual.autoRemove", "移除默认缺陷", "Remove default defects", "기본 결함 제거"},
    {"defect.virtual.marks", "显示模拟笔画轮廓", "Show simulated stroke outlines", "시뮬레이션 스트로크 윤곽 표시"},
    {"defect.virtual.autoNote",
     "加载型号时会加入约 10 个细小亮点（位于 SR 内，半径约 1.5–3 像素），肉眼几乎看不见但 Inspect 能检出；它们是普通的模拟缺陷，可以用右侧的浮动工具选中并调整参数。",
     "Loading a model adds about 10 small bright specks (inside SR, radius about 1.5–3 pixels) that are almost "
     "invisible to the eye but detectable by Inspect; they are ordinary simulated defects and can be selected with "
     "the floating tool on the right to tune their parameters.",
     "모델을 불러오면 작은 밝은 점 약 10개(SR 안, 반경 약 1.5–3 픽셀)가 추가됩니다. 눈으로는 거의 보이지 않지만 Inspect로 "
     "검출할 수 있으며, 일반 시뮬레이션 결함이므로 오른쪽의 플로팅 도구로 선택해 파라미터를 조정할 수 있습니다."},
};

}  // namespace

std::span<const ui::TextRow> virtualTexts() { return kVirtual; }

}  // namespace quev::app::defect
