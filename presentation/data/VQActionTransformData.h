#pragma once
// VQActionTransformData: the transform a "VQTransformActor" action tweens its actor to:
// opacity, ease and equation names, pivot, rotation, scales, duration, the two easing
// parameters and the position.
//
// Stored form, version 2 (written): u32 2, the action data form, then double opacity,
// string ease, string equation, double pivot x, pivot y, rotation, scale x, scale y,
// u32 duration, double parameter A, parameter B, x, y. Version 1 (read) lacks ease,
// equation, pivots and parameters, which then take their defaults.

#include "presentation/data/VQActionData.h"

class VQActionTransformData : public VQActionData {
    VQ_DECLARE_CLASS(VQActionTransformData)
public:
    static constexpr int32_t kClassId = 1126;
    static constexpr uint32_t kVersion = 2;
    enum ChangeCode : int32_t {
        kChangeOpacity = 6300,
        kChangeRotation = 6301,
        kChangeScaleX = 6302,
        kChangeScaleY = 6303,
        kChangeX = 6304,
        kChangeY = 6305,
        kChangePivotX = 6306,
        kChangePivotY = 6307,
        kChangeDuration = 6308,
        kChangeEase = 6309,
        kChangeEquation = 6310,
        kChangeParameterA = 6311,
        kChangeParameterB = 6312,
    };

    VQActionTransformData() = default;
    VQActionTransformData(const VQActionTransformData& other);

    double GetOpacity() const { return m_opacity; }
    const VQString& GetEase() const { return m_ease; }
    const VQString& GetEquation() const { return m_equation; }
    double GetPivotX() const { return m_pivotX; }
    double GetPivotY() const { return m_pivotY; }
    double GetRotation() const { return m_rotation; }
    double GetScaleX() const { return m_scaleX; }
    double GetScaleY() const { return m_scaleY; }
    uint32_t GetTransformDuration() const { return m_duration; }
    double GetParameterA() const { return m_parameterA; }
    double GetParameterB() const { return m_parameterB; }
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }

    // Undoable setters; each does nothing when the value does not change.
    void SetOpacity(double opacity);    // clamped to 0 .. 1
    void SetRotation(double degrees);   // a negative angle gets 360 added once
    void SetScaleX(double scale);
    void SetScaleY(double scale);
    void SetX(double x);
    void SetY(double y);
    void SetPivotX(double x);
    void SetPivotY(double y);
    void SetDuration(uint32_t milliseconds);
    // The easing choice, recorded and sent like the rest.
    void SetEase(const VQString& ease);
    void SetEquation(const VQString& equation);
    void SetParameterA(double value);
    void SetParameterB(double value);

    VQActionData* Clone() const override;
    void ApplyToArguments(VQRenderActionObject& arguments, VQActionPlayer* player,
                          VQActionTextHandleTable* textTable) override;
    int32_t GetDuration() const override { return int32_t(m_duration); }
    void CollectNames(VQMapStringToDWord& pool) const override;
    void EmitCode(VQPresentationDefinition& definition) const override;
    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;

private:
    // Records the old double under the code and its description, stores, notifies.
    void ChangeDouble(double& field, double value, int32_t code, uint32_t textId);
    void ChangeText(VQString& field, const VQString& value, int32_t code);

    double m_opacity = 1.0;
    VQString m_ease = u"InOut";
    VQString m_equation = u"Linear";
    double m_pivotX = 0;
    double m_pivotY = 0;
    double m_rotation = 0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    uint32_t m_duration = 2000;
    double m_parameterA = 0;
    double m_parameterB = 0;
    double m_x = 0;
    double m_y = 0;
};
