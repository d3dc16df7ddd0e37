// The texts of the misalignment section, its presets and the capture summary's misalignment
// line in Chinese, English and Korean.
#include "app/defect/defect_texts.hpp"

namespace quev::app::defect {
namespace {

constexpr ui::TextRow kWarp[] = {
    {"defect.section.warp", "错位与翘起", "Misalignment & Lift", "위치 어긋남 및 들뜸"},
    {"defect.warp.misalign", "错位：整个产品相对标称位置平移、旋转或缩放。",
     "Misalignment: the whole product is shifted, rotated or scaled against its nominal position.",
     "위치 어긋남: 제품 전체가 공칭 위치에 대해 이동, 회전 또는 확대·축소됩니다."},
    {"defect.warp.lift", "翘起与变形：一侧压缩、另一侧拉伸（透视倾斜）、波浪弯曲、剪切。",
     "Lift and deformation: one side compressed, the other stretched (perspective tilt), wave bend, shear.",
     "들뜸과 변형: 한쪽은 압축되고 다른 쪽은 늘어남 (원근 기울기), 물결 휨, 전단."},
    {"defect.warp.editLocked",
     "错位或翘起生效期间，视图中的绘制和选择被禁用：缺陷位于产品自身的坐标中。请先编辑缺陷，最后再设置错位。",
     "While misalignment or lift is active, drawing and selecting in the view are disabled: defects live in the "
     "product's own coordinates. Edit the defects first and set the misalignment last.",
     "위치 어긋남이나 들뜸이 적용된 동안에는 뷰에서 그리기와 선택이 비활성화됩니다: 결함은 제품 자체의 좌표에 "
     "있습니다. 결함을 먼저 편집하고 위치 어긋남은 마지막에 설정하십시오."},
    {"defect.warp.note",
     "整个产品（包括缺陷）一起移动，之后才加入传感器噪声；良品样本保持在标称位置。检测只看设计材料图，因此错位的采集图需要先对位。",
     "The whole product (defects included) moves together and the sensor noise is added afterwards; the good sample "
     "stays at the nominal position. Inspection only sees the design material map, so a misaligned capture needs "
     "aligning first.",
     "제품 전체(결함 포함)가 함께 움직이고 센서 노이즈는 그 뒤에 더해집니다. 양품 샘플은 공칭 위치에 그대로 "
     "있습니다. 검사는 설계 재질 맵만 보므로 위치가 어긋난 캡처는 먼저 정렬해야 합니다."},
    {"defect.snap.warp", "错位 / 翘起", "Misalignment / lift", "위치 어긋남 / 들뜸"},
    {"defect.snap.warpNote",
     "此采集图存在错位或翘起：检测仍按设计位置判定，因此边缘会被标为缺陷。请先在对位页检查位置。",
     "This capture is misaligned or lifted: inspection still judges at the design position, so edges are flagged as "
     "defects. Check the position on the Align tab first.",
     "이 캡처는 위치가 어긋나거나 들떠 있습니다: 검사는 여전히 설계 위치에서 판정하므로 가장자리가 결함으로 "
     "표시됩니다. 먼저 정렬 탭에서 위치를 확인하십시오."},
    {"studio.sum.warp", "错位 / 翘起", "Misalignment / lift", "위치 어긋남 / 들뜸"},
    {"studio.sum.warpNone", "无", "none", "없음"},
    {"align.param.tiltX", "翘起 X（透视）", "Lift X (perspective)", "들뜸 X (원근)"},
    {"align.param.tiltY", "翘起 Y（透视）", "Lift Y (perspective)", "들뜸 Y (원근)"},
    {"warp.preset.none", "无", "None", "없음"},
    {"warp.preset.slight", "轻微偏移", "Slight shift", "약간 이동"},
    {"warp.preset.severe", "严重偏移", "Severe shift", "심한 이동"},
    {"warp.preset.lift", "翘起", "Lift", "들뜸"},
    {"warp.preset.camera", "相机默认错位", "Camera default misalignment", "카메라 기본 위치 어긋남"},
};

}  // namespace

std::span<const ui::TextRow> warpTexts() { return kWarp; }

}  // namespace quev::app::defect
